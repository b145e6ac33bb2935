#pragma once

#include <string_view>

#include "core/dialogs.h"

namespace threadminder {

inline constexpr char16_t kHistoryNotSaved[] = u"履歴ファイルを保存できませんでした";
inline constexpr char16_t kSettingsNotSaved[] = u"設定ファイルを保存できませんでした";

// A save that failed: the heading, the file's path and the system's reason in one error box.
void ReportSaveFailure(Dialogs& dialogs, std::u16string_view heading, std::u16string_view path,
                       std::u16string_view reason);

}  // namespace threadminder
