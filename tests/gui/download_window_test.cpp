// The update check from the main window's menu over a site in a folder (file://): the download
// window's choice, the download with its backup, the lists filled again.
#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "app/app_dir.h"
#include "gui/download_window.h"
#include "gui/main_window.h"
#include "gui/qt_text.h"
#include "gui_fakes.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

using namespace threadminder;
using threadminder::testing::RecordingDialogs;
using threadminder::testing::RecordingShell;
using threadminder::testing::Repeating;
using threadminder::testing::ScriptedChoosers;
using threadminder::testing::TempDir;

namespace {

// Builds a board update entry with a fixed note and version; only the file name and the offer
// state vary, so one list can mix offered and not offered lines.
UpdateEntry Offered(std::u16string file, UpdateState state) {
  UpdateEntry entry;
  entry.kind = UpdateKind::Board;
  entry.file = std::move(file);
  entry.note = u"メモ";
  entry.version = 2;
  entry.state = state;
  return entry;
}

// Replaces the first occurrence of `from` in a copy of the text; used to derive a newer board file
// from the bundled one by editing its version and name lines.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

}  // namespace

// Each private slot runs as one test under QTEST_MAIN.
class DownloadWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Nothing ticked: the cancel question; No explains and keeps the window; a tick is taken.
  void choosingLines() {
    UpdateList list;
    list = {Offered(u"a.bbs", UpdateState::New), Offered(u"skip.bbs", UpdateState::Nothing),
            Offered(u"b.bbs", UpdateState::New)};
    RecordingDialogs dialogs;
    // The window marks the chosen entries in list itself, so the test reads the selection back
    // from list.
    FormDownload window(list, BuildDownloadLines(list), dialogs);
    window.show();
    auto* lines = window.findChild<QListWidget*>(QStringLiteral("List_download"));
    QCOMPARE(lines->count(), 2);
    QCOMPARE(lines->currentRow(), 0);
    QCOMPARE(lines->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(lines->item(1)->text(), QStringLiteral("新規　b.bbs(メモ)"));

    // One scripted No to the question asked when nothing is ticked; two boxes are then on record,
    // the question and the note that follows the No.
    dialogs.yes_no_answers = {false};
    window.Command_Download_Click();
    QVERIFY(window.isVisible());
    QCOMPARE(dialogs.Boxes().size(), std::size_t{2});

    lines->item(1)->setCheckState(Qt::Checked);
    window.Command_Download_Click();
    QVERIFY(!window.isVisible());
    QVERIFY(!list[0].selected);
    QVERIFY(list[2].selected);
  }

  void checkFromTheMenuUpdatesAndRefillsTheLists() {
    TempDir home, site;
    const AppPaths paths = MakeAppPaths(home.dir());
    CopyBundledDefinitions(FindBundledDefsDir(), paths.app_dir);
    home.Write("data/.keep", "");
    const std::string old_board = home.Read("demo_board.bbs");
    const std::string new_board =
        Replace(Replace(old_board, "version=1", "version=5"), EncodeSjis(u"name=デモ掲示板"),
                EncodeSjis(u"name=新デモ掲示板"));
    site.Write("tmind/demo_board.bbs", new_board);
    // The version file names the board with version 5, above the 1 in the installed copy, so the
    // check offers it; the line is Shift JIS with CRLF like the board file.
    site.Write("tmind/version", EncodeSjis(u"demo_board.bbs,デモ,5\r\n"));

    RecordingDialogs dialogs;
    RecordingShell shell;
    ScriptedChoosers choosers;
    FormMain main(paths, dialogs, shell, choosers);
    main.update_dir = u"file://" + site.dir() + u"tmind/";
    main.LoadSettings();
    main.show();
    dialogs.shown.clear();

    bool was_busy = false;
    // The menu action blocks in the download window's modal loop, so this timer does the user's
    // part from inside it: tick the first line, press Download, and record that the main window
    // counted as running meanwhile.
    Repeating tick([&] {
      auto* window = qobject_cast<FormDownload*>(QApplication::activeModalWidget());
      if (window == nullptr) return false;
      was_busy = main.IsRunning();
      window->findChild<QListWidget*>(QStringLiteral("List_download"))
          ->item(0)
          ->setCheckState(Qt::Checked);
      window->findChild<QPushButton*>(QStringLiteral("Command_Download"))->click();
      return true;
    });
    main.findChild<QAction*>(QStringLiteral("menu_check_multi"))->trigger();

    QVERIFY(was_busy);
    QVERIFY(!main.IsRunning());
    QCOMPARE(home.Read("demo_board.bbs"), new_board);
    // The replaced board file is kept beside the new one with a .bak suffix.
    QCOMPARE(home.Read("demo_board.bbs.bak"), old_board);
    QCOMPARE(dialogs.Boxes().back().text, std::u16string(u"処理が完了しました"));
    QCOMPARE(main.findChild<QComboBox*>(QStringLiteral("Combo_bbs"))->currentText(),
             QStringLiteral("新デモ掲示板"));

    // Checked again: everything is up to date and no window opens.
    dialogs.shown.clear();
    // The action name is spelt as the window defines it; with the installed board now at version
    // 5, nothing is offered.
    main.findChild<QAction*>(QStringLiteral("manu_check_bbs"))->trigger();
    QCOMPARE(dialogs.Boxes().back().text,
             std::u16string(u"更新対象のファイルは有りません\r\n全て最新バージョンです"));
    QVERIFY(!main.IsRunning());
  }
};

QTEST_MAIN(DownloadWindowTest)
#include "download_window_test.moc"
