#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace threadminder {

// The core's text and Qt's text are both UTF-16.
inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::u16string FromQString(const QString& text) { return text.toStdU16String(); }

}  // namespace threadminder
