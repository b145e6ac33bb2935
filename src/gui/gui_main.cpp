/*
 * Starts the desktop program: sets the application's names, version and icon, reads an optional
 * --home folder from the command line and lets StartUp resolve the program's folders. When StartUp
 * yields no paths the program exits with 1 before any window opens; otherwise the main window is
 * built over the shared dialogs, shell and output choosers, its settings are loaded and the event
 * loop runs.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <optional>

#include "app/app_dir.h"
#include "core/app_info.h"
#include "gui/main_window.h"
#include "gui/output_choosers.h"
#include "gui/qt_dialogs.h"
#include "gui/qt_shell.h"
#include "gui/qt_text.h"

int main(int argc, char** argv) {
  using namespace threadminder;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("threadminder"));
  QApplication::setApplicationDisplayName(ToQString(kAppName));
  QApplication::setApplicationVersion(ToQString(kAppVersion));
  QApplication::setDesktopFileName(QStringLiteral("threadminder"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("threadminder")));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Keeps the topics of web message boards for offline reading."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption home(QStringLiteral("home"),
                                QStringLiteral("The folder for settings, history and definitions."),
                                QStringLiteral("DIR"));
  parser.addOption(home);
  // QCommandLineParser::process answers --help and --version itself and ends the program there.
  parser.process(app);

  QtDialogs dialogs;
  std::optional<std::u16string> home_option;
  if (parser.isSet(home)) home_option = FromQString(parser.value(home));
  std::optional<AppPaths> paths = StartUp(home_option, FindBundledDefsDir(), dialogs);
  if (!paths) return 1;

  // Declared before the window, so these outlive it; FormMain keeps them by reference.
  QtShell shell;
  QtOutputChoosers choosers;
  FormMain window(*paths, dialogs, shell, choosers);
  // The owner is given only once the main window exists, before settings are loaded and anything
  // is shown.
  dialogs.SetOwner(&window);
  window.LoadSettings();
  window.show();
  return QApplication::exec();
}
