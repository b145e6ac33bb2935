/*
 * Opens addresses, files and folders through the desktop's handlers. Text that parses as a URL
 * with a scheme of two or more characters opens as that URL; any other text opens as a local file.
 * OpenInEditor asks xdg-mime for the text/plain default and starts it with gtk-launch, falling
 * back to the desktop's handler for the file.
 */
#include "gui/qt_shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include "gui/qt_text.h"

namespace threadminder {
namespace {

constexpr int kQueryWaitMs = 3000;

QUrl UrlOrFile(std::u16string_view text) {
  const QString value = ToQString(text);
  const QUrl url(value, QUrl::StrictMode);
  // A one-letter scheme, as in "C:/notes.txt", is taken as a path, so such text opens as a local
  // file.
  if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1) return url;
  return QUrl::fromLocalFile(value);
}

// The desktop file of the default text editor, without ".desktop"; empty when none is set.
QString DefaultTextEditor() {
  QProcess query;
  query.start(QStringLiteral("xdg-mime"),
              {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
  if (!query.waitForFinished(kQueryWaitMs) || query.exitStatus() != QProcess::NormalExit ||
      query.exitCode() != 0) {
    // A query still running after the wait is killed and waited for before its QProcess is
    // destroyed.
    query.kill();
    query.waitForFinished(kQueryWaitMs);
    return {};
  }
  QString id = QString::fromUtf8(query.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
  if (id.endsWith(QStringLiteral(".desktop"))) id.chop(8);
  return id;
}

}  // namespace

bool QtShell::Open(std::u16string_view url_or_path) {
  return QDesktopServices::openUrl(UrlOrFile(url_or_path));
}

bool QtShell::OpenInEditor(std::u16string_view path) {
  const QString id = DefaultTextEditor();
  if (!id.isEmpty() &&
      QProcess::startDetached(QStringLiteral("gtk-launch"), {id, ToQString(path)})) {
    return true;
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(path)));
}

bool QtShell::OpenFolder(std::u16string_view path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(path)));
}

}  // namespace threadminder
