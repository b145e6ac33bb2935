// The main window as a user meets it: start, settings kept across starts, running and
// cancelling against tm-demo-board, drops, the chooser, the network window, the version box.
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/app_dir.h"
#include "app/settings_file.h"
#include "core/app_info.h"
#include "core/section_file.h"
#include "demo_board_process.h"
#include "gui/main_window.h"
#include "gui/network_window.h"
#include "gui/qt_text.h"
#include "gui_fakes.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

using namespace threadminder;
using threadminder::testing::DemoBoardProcess;
using threadminder::testing::RecordingDialogs;
using threadminder::testing::RecordingShell;
using threadminder::testing::Repeating;
using threadminder::testing::ScriptedChoosers;
using threadminder::testing::TempDir;

namespace {

// Short form of ToQString, for comparing std::u16string values with control texts.
QString Q(std::u16string_view text) { return ToQString(text); }

// A home folder with the bundled definitions and a window over it.
struct Fixture {
  TempDir home;
  // Initialised from home, which is declared just above; members are built in declaration order,
  // so that order matters.
  AppPaths paths = MakeAppPaths(home.dir());
  RecordingDialogs dialogs;
  RecordingShell shell;
  ScriptedChoosers choosers;
  // Null until Open; each Open replaces it with a new window over the same home.
  std::unique_ptr<FormMain> window;

  // Without definitions the home has no .bbs or .out files, as tests that write their own need.
  explicit Fixture(bool with_definitions = true) {
    if (with_definitions) CopyBundledDefinitions(FindBundledDefsDir(), paths.app_dir);
  }
  // Builds a window, loads the settings and shows it; calling it again after a close acts as a
  // second start over the same home.
  FormMain& Open() {
    window = std::make_unique<FormMain>(paths, dialogs, shell, choosers);
    window->LoadSettings();
    window->show();
    return *window;
  }
  template <typename T>
  T* Find(const char* name) const {
    T* found = window->findChild<T*>(QString::fromUtf8(name));
    // A control name that does not exist stops the run with that name, rather than handing null to
    // the check.
    if (found == nullptr) qFatal("no control %s", name);
    return found;
  }
  QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(name); }
  QCheckBox* Check(const char* name) const { return Find<QCheckBox>(name); }
  QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }
  QRadioButton* Option(const char* name) const { return Find<QRadioButton>(name); }
  QComboBox* Combo(const char* name) const { return Find<QComboBox>(name); }
  QString Status() const { return Find<QLabel>("Label_status")->text(); }
  // The settings file is Shift JIS, so the UTF-8 test text is converted before it is written.
  void WriteIni(const std::string& utf8_lines) const {
    home.Write("tmind.ini", EncodeSjis(FromUtf8(utf8_lines)));
  }
};

// Every control that can be enabled, with its state, for comparing run and idle modes.
std::vector<QWidget*> VisibleControls(QWidget* window) {
  // Collects buttons of every kind (QAbstractButton covers check and radio boxes), line edits and
  // combos, skipping separate windows and anything hidden within the window.
  std::vector<QWidget*> controls;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->isWindow() || !w->isVisibleTo(window)) continue;
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
        qobject_cast<QComboBox*>(w))
      controls.push_back(w);
  }
  return controls;
}

// The caller owns the data and must keep it alive while DropOn sends the events.
std::unique_ptr<QMimeData> TextDrop(const QString& text) {
  auto data = std::make_unique<QMimeData>();
  data->setText(text);
  return data;
}

// A drag entering `target` and dropping there, as the platform delivers it.
void DropOn(QWidget* target, const QMimeData* data) {
  // The enter event goes first so the field can accept the drag; the drop then arrives at the same
  // point.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

}  // namespace

// Each private slot is a test; a slot ending in _data supplies the rows for the slot of the same
// name.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void firstStartShowsWelcomeAndDefaults() {
    Fixture f;
    FormMain& w = f.Open();
    QCOMPARE(w.windowTitle(), QStringLiteral("Threadminder ver0.26"));
    // A first start creates the data folder under home.
    QVERIFY(std::filesystem::is_directory(f.home.path() / "data"));
    const auto boxes = f.dialogs.Boxes();
    // Exactly one box, the welcome, with the information icon.
    QCOMPARE(boxes.size(), std::size_t{1});
    QVERIFY(boxes[0].text.starts_with(u"Threadminderをご利用いただきありがとうございます。\r\n"));
    QCOMPARE(boxes[0].icon, DialogIcon::Information);

    QCOMPARE(f.Edit("Text_url1")->text(), Q(kDefaultUrl1));
    QCOMPARE(f.Edit("Text_url2")->text(), QString());
    QCOMPARE(f.Edit("Text_from")->text(), QStringLiteral("1"));
    QCOMPARE(f.Edit("Text_to")->text(), QStringLiteral("100"));
    // The output field starts at the data folder with a trailing slash.
    QCOMPARE(f.Edit("Text_out")->text(), Q(f.paths.data_dir + u"/"));
    QCOMPARE(f.Edit("Text_devidecnt")->text(), QStringLiteral("1000"));
    QCOMPARE(f.Edit("Text_devidefilesize")->text(), QStringLiteral("1000"));
    QCOMPARE(f.Edit("Text_Timeout")->text(), QStringLiteral("15"));
    QCOMPARE(f.Edit("Text_Retry")->text(), QStringLiteral("100"));
    QCOMPARE(f.Edit("Text_Proxy_port")->text(), QStringLiteral("8080"));
    QVERIFY(f.Option("Option_Error(1)")->isChecked());  // not the window's own index 0
    QVERIFY(f.Option("Option_Proxy(0)")->isChecked());
    QVERIFY(f.Option("Option_devidekind(0)")->isChecked());
    QVERIFY(f.Check("Check_MaxMsg")->isChecked());
    QVERIFY(f.Check("Check_TopicToFilename")->isChecked());
    QVERIFY(!f.Check("Check_devide")->isChecked());
    QVERIFY(!f.Check("Check_Read")->isChecked());
    QCOMPARE(f.Combo("Combo_devidedatekind")->currentText(), QStringLiteral("日別"));
    QCOMPARE(f.Status(), QString());
    // The network label sums up the proxy, timeout and retry defaults.
    QCOMPARE(f.Find<QLabel>("Label_Network")->text(),
             QStringLiteral("ﾌﾟﾛｷｼ(既定値を使用) ﾀｲﾑｱｳﾄ(15秒) ﾘﾄﾗｲ(100回)"));

    // Idle: Text_to follows the newest-message box, Cancel is off, hidden controls stay hidden.
    QVERIFY(!f.Edit("Text_to")->isEnabled());
    QVERIFY(!f.Button("Command_Cancel")->isEnabled());
    QVERIFY(f.Button("Command_Run")->isEnabled());
    // Controls that are on the form but kept hidden.
    for (const char* hidden : {"Frame_Proxy", "Frame_Retry", "Option_Error(2)", "Check_Error_Log",
                               "Command_Error_LogView"})
      QVERIFY2(!f.Find<QWidget>(hidden)->isVisible(), hidden);
    // Clicking unticks the box, which enables Text_to.
    f.Check("Check_MaxMsg")->click();
    QVERIFY(f.Edit("Text_to")->isEnabled());

    // A second start finds the data folder: no welcome.
    f.window->close();
    f.dialogs.shown.clear();
    f.Open();
    QVERIFY(f.dialogs.Boxes().empty());
  }

  // Every key written by a run of the window reads back into the same control and is written
  // again byte for byte.
  void settingsRoundTripThroughTheWindow() {
    Fixture f;
    // Every key the window writes, in the order and with the CRLF endings it writes them, so the
    // comparison after the close can be byte for byte.
    const std::string ini =
        "[main]\r\n"
        "url1=http://127.0.0.1:1/board/read?topic=t&mid=\r\n"
        "url2=&s=2\r\n"
        "from=25\r\n"
        "to=75\r\n"
        "ip=10.1.2.3\r\n"
        "port=3128\r\n"
        "timeout=30\r\n"
        "retry=7\r\n"
        "outfile=/tmp/out/topic.html\r\n"
        "log=1\r\n"
        "bbs_file=demo_board.bbs\r\n"
        "out_file=text.out\r\n"
        "read=1\r\n"
        "maxmsg=0\r\n"
        "topictofilename=0\r\n"
        "devide=1\r\n"
        "devidecnt=50\r\n"
        "proxy=2\r\n"
        "error=0\r\n"
        "devidekind=2\r\n"
        "devidedatekind=1\r\n"
        "devidefilesize=300\r\n"
        "createtitleindex=1\r\n"
        "nooutblank=1\r\n";
    f.WriteIni(ini);
    // An existing data folder means no welcome box, so the box list stays empty.
    f.home.Write("data/.keep", "");
    f.Open();
    QVERIFY(f.dialogs.Boxes().empty());
    QCOMPARE(f.Edit("Text_url2")->text(), QStringLiteral("&s=2"));
    QCOMPARE(f.Edit("Text_from")->text(), QStringLiteral("25"));
    // maxmsg=0 unticks the newest-message box, so Text_to is enabled.
    QVERIFY(f.Edit("Text_to")->isEnabled());
    QVERIFY(f.Option("Option_Proxy(2)")->isChecked());
    QVERIFY(f.Option("Option_Error(0)")->isChecked());
    QVERIFY(f.Option("Option_devidekind(2)")->isChecked());
    // devidedatekind=1 selects the combo's second item.
    QCOMPARE(f.Combo("Combo_devidedatekind")->currentIndex(), 1);
    QCOMPARE(f.Combo("Combo_bbs")->currentText(), QStringLiteral("デモ掲示板"));
    QCOMPARE(f.window->ReadForm().output.file, std::u16string(u"text.out"));
    // log=1 ticks the hidden error log box.
    QVERIFY(f.Check("Check_Error_Log")->isChecked());
    // With proxy=2 the label shows the address and port in use.
    QCOMPARE(f.Find<QLabel>("Label_Network")->text(),
             QStringLiteral("ﾌﾟﾛｷｼ(使用する10.1.2.3:3128) ﾀｲﾑｱｳﾄ(30秒) ﾘﾄﾗｲ(7回)"));
    f.window->close();
    // Closing writes the settings back, and the file must equal the one that was read.
    QCOMPARE(f.home.Read("tmind.ini"), ini);
  }

  void absurdSettingsFallBackToDefaults() {
    Fixture f;
    // Out-of-range choices, non-numbers and negative values for the option groups, combos, boxes
    // and numeric fields.
    f.WriteIni(
        "[main]\r\nfrom=-5\r\nto=1e300\r\nproxy=7\r\nerror=5\r\nmaxmsg=2\r\ndevidekind=-1\r\n"
        "devidedatekind=99\r\ntopictofilename=x\r\ndevidecnt=abc\r\ntimeout=-1\r\n");
    f.home.Write("data/.keep", "");
    f.Open();
    QCOMPARE(f.Edit("Text_from")->text(), QStringLiteral("-5"));  // texts are kept as typed
    QCOMPARE(f.Edit("Text_to")->text(), QStringLiteral("1e300"));
    // proxy=7, error=5, devidekind=-1 and devidedatekind=99 lie outside their groups and fall back
    // to the defaults, as do maxmsg=2 and topictofilename=x.
    QVERIFY(f.Option("Option_Proxy(0)")->isChecked());
    QVERIFY(f.Option("Option_Error(1)")->isChecked());
    QVERIFY(f.Option("Option_devidekind(0)")->isChecked());
    QCOMPARE(f.Combo("Combo_devidedatekind")->currentIndex(), 0);
    QVERIFY(f.Check("Check_MaxMsg")->isChecked());
    QVERIFY(f.Check("Check_TopicToFilename")->isChecked());
    // The run refuses the numbers with its own message, and the window is idle again.
    f.Check("Check_MaxMsg")->setChecked(false);
    f.window->Command_Run_Click();
    QVERIFY(!f.dialogs.Boxes().empty());
    QVERIFY(!f.window->IsRunning());
    QVERIFY(f.Button("Command_Run")->isEnabled());
  }

  // The window's load step first deals with a run that never ended: here a journal that
  // cannot be used is moved aside and the user told, before the settings are read.
  void startRecoversALeftoverJournal() {
    Fixture f;
    f.home.Write("data/.keep", "");
    // Content that is not a journal; after loading, the file is gone from its place and one
    // warning box was shown, with no welcome since the data folder exists.
    f.home.Write("tmind.journal", "not a journal");
    f.Open();
    const auto boxes = f.dialogs.Boxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes[0].icon, DialogIcon::Warning);
    QVERIFY(!std::filesystem::exists(f.home.path() / "tmind.journal"));
  }

  void definitionListSelection_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("selected");
    // No saved choice: the files are sorted by code and the last name containing _yahoo is
    // selected, b_yahoo.bbs here.
    QTest::newRow("names sorted by code, the last _yahoo wins")
        << QStringList{"b_yahoo.bbs", "a_yahoo.bbs", "c.bbs"} << QString() << "b_yahoo.bbs";
    QTest::newRow("saved file selected") << QStringList{"a_yahoo.bbs", "c.bbs"} << "c.bbs"
                                         << "c.bbs";
    // A saved name that is missing selects the first file, even though a _yahoo file exists.
    QTest::newRow("saved file missing: the first")
        << QStringList{"c.bbs", "x_yahoo.bbs"} << "gone.bbs"
        << "c.bbs";
    // Matching is case sensitive: c.BBS finds nothing, and B.bbs comes first because upper-case
    // letters sort before lower-case ones.
    QTest::newRow("saved differs in case: the first") << QStringList{"B.bbs", "c.bbs"} << "c.BBS"
                                                      << "B.bbs";
    // A .BBS extension is still listed as a board file.
    QTest::newRow("upper-case extension listed") << QStringList{"A.BBS", "b.bbs"} << "b.bbs"
                                                 << "b.bbs";
  }
  void definitionListSelection() {
    QFETCH(QStringList, files);
    QFETCH(QString, saved);
    QFETCH(QString, selected);
    Fixture f(false);
    for (const QString& file : files)
      f.home.Write(file.toStdString(), "[basic]\r\nname=" + file.toStdString() + "\r\n");
    // An output definition must not appear in the board list, so the count equals the number of
    // board files.
    f.home.Write("o.out", "[basic]\r\nname=out\r\n");
    f.home.Write("data/.keep", "");
    if (!saved.isEmpty()) f.WriteIni("[main]\r\nbbs_file=" + saved.toStdString() + "\r\n");
    f.Open();
    QCOMPARE(f.Combo("Combo_bbs")->count(), files.size());
    QCOMPARE(f.Combo("Combo_bbs")->currentText(), selected);
  }

  void missingDefinitionsShowPlaceholders() {
    Fixture f(false);
    f.Open();
    // With no definitions, both combos show a placeholder line instead of a file.
    QCOMPARE(f.Combo("Combo_bbs")->currentText(), QStringLiteral("掲示板設定ファイル(*.bbs)無し"));
    QCOMPARE(f.Combo("Combo_out")->currentText(),
             QStringLiteral("出力タイプ指定ファイル(*.out)無し"));
    f.dialogs.shown.clear();
    // Opening the board's page then refuses with a message and hands nothing to the shell.
    f.window->Command_OpenBBS_Click();
    QCOMPARE(f.dialogs.Boxes().at(0).text, std::u16string(u"掲示板が正しく指定されていません"));
    QVERIFY(f.shell.opened.empty());
  }

  void definitionCommands() {
    Fixture f;
    f.Open();
    f.dialogs.shown.clear();
    // Each edit button warns once, then passes the definition's path, app_dir plus the file name,
    // to the editor.
    f.Button("Command_bbs_status(0)")->click();
    f.Button("Command_out_html(0)")->click();
    const auto boxes = f.dialogs.Boxes();
    QCOMPARE(boxes.size(), std::size_t{2});
    QCOMPARE(boxes[0].icon, DialogIcon::Warning);
    QCOMPARE(boxes[0].text, std::u16string(u"設定画面未作成のため、編集はテキストエディタで行って"
                                           u"ください\r\n[basic]情報を変更した場合は、アプリケー"
                                           u"ションを再起動してください"));
    QCOMPARE(f.shell.edited.at(0), f.paths.app_dir + u"demo_board.bbs");
    QCOMPARE(f.shell.edited.at(1), f.paths.app_dir + f.window->ReadForm().output.file);

    // OpenUrl joins url1, the from number and url2; from is read as a number, so 007 gives 7.
    f.Edit("Text_url1")->setText(QStringLiteral("http://h/b?mid="));
    f.Edit("Text_from")->setText(QStringLiteral("007"));
    f.Button("Command_OpenUrl")->click();
    f.Button("Command_OpenBBS")->click();
    QCOMPARE(f.shell.opened.at(0), std::u16string(u"http://h/b?mid=7"));
    // OpenBBS opens the selected board's own address, here the demo board's.
    QCOMPARE(f.shell.opened.at(1), std::u16string(u"http://127.0.0.1:8480/"));
  }

  void runModeDisablesAllButCancel() {
    Fixture f;
    FormMain& w = f.Open();
    // Run mode: every visible control but Cancel is off, the status label stays enabled, every
    // menu is off and a busy cursor is set.
    w.SetRunMode(true);
    for (QWidget* control : VisibleControls(&w)) {
      const bool cancel = control->objectName() == QStringLiteral("Command_Cancel");
      QVERIFY2(control->isEnabled() == cancel, qPrintable(control->objectName()));
    }
    QVERIFY(f.Find<QLabel>("Label_status")->isEnabled());
    for (QAction* menu : w.menuBar()->actions()) QVERIFY(!menu->isEnabled());
    QVERIFY(QApplication::overrideCursor() != nullptr);

    w.SetRunMode(false);
    for (QWidget* control : VisibleControls(&w)) {
      const QString name = control->objectName();
      // Back to idle, only Cancel and Text_to are off; Text_to is off because the newest-message
      // box is ticked by default.
      const bool off =
          name == QStringLiteral("Command_Cancel") || name == QStringLiteral("Text_to");
      QVERIFY2(control->isEnabled() != off, qPrintable(name));
    }
    for (QAction* menu : w.menuBar()->actions()) QVERIFY(menu->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // Changing modes does not show controls that were hidden.
    QVERIFY(!f.Find<QWidget>("Option_Error(2)")->isVisible());
  }

  void emptyHistoryWarns() {
    Fixture f;
    f.Open();
    f.dialogs.shown.clear();
    bool opened = false;
    // The hook that would open the history window; it must stay uncalled when the history is
    // empty.
    f.window->open_history = [&] { opened = true; };
    f.Button("Command_Record")->click();
    QCOMPARE(f.dialogs.Boxes().at(0).text, std::u16string(u"履歴情報は有りません\r\n"));
    QCOMPARE(f.dialogs.Boxes().at(0).icon, DialogIcon::Warning);
    QVERIFY(!opened);
  }

  // A whole run from the Run button: the status line moves, the window stays live, the
  // completion offer is asked, and the window is idle afterwards.
  void wholeRunFromTheRunButton() {
    // Starts the demo board with 30 messages; the test stops with the process's error text if it
    // did not start.
    DemoBoardProcess board({"--messages", "30"});
    QVERIFY2(board.ok(), board.error().c_str());
    Fixture f;
    f.Open();
    f.Edit("Text_url1")->setText(QString::fromStdString(board.MessageUrl1()));
    f.Check("Check_TopicToFilename")->setChecked(false);
    f.Edit("Text_out")->setText(Q(f.paths.data_dir + u"/run.html"));
    f.Check("Check_MaxMsg")->setChecked(true);
    f.dialogs.shown.clear();
    f.dialogs.yes_no_answers = {false};  // no need to show the result

    QStringList statuses;
    bool cancel_was_on = false;
    // Never returns true, so it samples the whole run: each change of the status text, and whether
    // Cancel was enabled while running.
    Repeating watch([&] {
      if (statuses.isEmpty() || statuses.back() != f.Status()) statuses << f.Status();
      if (f.window->IsRunning())
        cancel_was_on = cancel_was_on || f.Button("Command_Cancel")->isEnabled();
      return false;
    });
    // The key press returns only after the run has finished, as the checks that follow it require.
    QTest::keyClick(f.window.get(), Qt::Key_Return);  // Enter runs

    QCOMPARE(f.Status(), QStringLiteral("取得完了"));
    // More than two distinct status texts show that the line moved during the run.
    QVERIFY2(statuses.size() > 2, qPrintable(statuses.join(u'|')));
    QVERIFY(cancel_was_on);
    QVERIFY(!f.window->IsRunning());
    QVERIFY(!f.Button("Command_Cancel")->isEnabled());
    QVERIFY(!f.Edit("Text_to")->isEnabled());
    const auto boxes = f.dialogs.Boxes();
    QCOMPARE(boxes.back().text, std::u16string(u"処理が完了しました\r\n結果を表示しますか？"));
    QVERIFY(std::filesystem::file_size(f.home.path() / "data" / "run.html") > 1000);
    // All 30 messages were read, so from moves on to 30 + 1 = 31.
    QCOMPARE(f.Edit("Text_from")->text(), QStringLiteral("31"));
    // The run adds one history entry.
    QCOMPARE(f.window->History().size(), std::size_t{1});
  }

  void completionOfferShowsTheResult() {
    DemoBoardProcess board({"--messages", "5"});
    QVERIFY2(board.ok(), board.error().c_str());
    Fixture f;
    f.Open();
    f.Edit("Text_url1")->setText(QString::fromStdString(board.MessageUrl1()));
    f.Check("Check_TopicToFilename")->setChecked(false);
    f.Edit("Text_out")->setText(Q(f.paths.data_dir + u"/shown.html"));
    // Yes to the completion offer opens the output file through the shell.
    f.dialogs.yes_no_answers = {true};
    f.window->Command_Run_Click();
    QCOMPARE(f.Status(), QStringLiteral("取得完了"));
    QCOMPARE(f.shell.opened.size(), std::size_t{1});
    QCOMPARE(f.shell.opened[0], f.paths.data_dir + u"/shown.html");
  }

  // Esc during a run cancels it; the run ends as a cancelled run and keeps what it wrote.
  void escapeCancelsARun() {
    // Enough messages, slowed by the board's --slow setting, that the run is still going when the
    // timer acts.
    DemoBoardProcess board({"--messages", "300", "--slow", "10:200:100"});
    QVERIFY2(board.ok(), board.error().c_str());
    Fixture f;
    f.Open();
    f.Edit("Text_url1")->setText(QString::fromStdString(board.MessageUrl1()));
    f.dialogs.shown.clear();
    bool pressed = false;
    // Waits for a status such as "msg( 7 ...": mid(5) skips "msg( ", and the first word after it
    // is the message number, which must reach 5 before Esc is pressed once.
    Repeating press([&] {
      if (!f.window->IsRunning()) return false;
      const QString status = f.Status();
      if (status.startsWith(QStringLiteral("msg( ")) &&
          status.mid(5).section(u' ', 0, 0).toInt() >= 5) {
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        pressed = true;
        return true;
      }
      return false;
    });
    f.window->Command_Run_Click();
    QVERIFY(pressed);
    QVERIFY(!f.window->IsRunning());
    const auto boxes = f.dialogs.Boxes();
    QVERIFY(!boxes.empty());
    QVERIFY2(boxes.back().text.starts_with(u"処理を中断します。MSG:"),
             qPrintable(Q(boxes.back().text)));
    // The cancelled run is still recorded in the history and written to record.dat.
    QCOMPARE(f.window->History().size(), std::size_t{1});
    QVERIFY(std::filesystem::exists(f.home.path() / "record.dat"));
  }

  // Closing the window during a run: the run ends cancelled, then settings are saved and the
  // window closes; no second run starts.
  void closeDuringARun() {
    DemoBoardProcess board({"--messages", "300", "--slow", "3:300:100"});
    QVERIFY2(board.ok(), board.error().c_str());
    Fixture f;
    f.Open();
    f.Edit("Text_url1")->setText(QString::fromStdString(board.MessageUrl1()));
    bool closed_once = false;
    Repeating close([&] {
      // Closes once the run has started and shown a status.
      if (!f.window->IsRunning() || f.Status().isEmpty()) return false;
      f.window->close();
      closed_once = true;
      return true;
    });
    f.window->Command_Run_Click();
    QVERIFY(closed_once);
    QVERIFY(!f.window->isVisible());
    QVERIFY(!f.window->IsRunning());
    // The saved from has moved past 1, so the settings were written after the cancelled run had
    // advanced the range.
    const std::u16string from = ReadKey(f.paths.settings_path, u"main", u"from", u"");
    QVERIFY2(from != u"1" && !from.empty(), qPrintable(Q(from)));
    QCOMPARE(f.window->History().size(), std::size_t{1});
    QVERIFY(std::filesystem::exists(f.home.path() / "record.dat"));
  }

  // A followed topic is continued by the idle window's timer: quietly, the range moves on.
  void followedTopicsAreRefreshedWhenIdle() {
    DemoBoardProcess board({"--messages", "12"});
    QVERIFY2(board.ok(), board.error().c_str());
    Fixture f;
    f.Open();
    // The follow timer is off while nothing is followed.
    QVERIFY(!f.window->FollowTimerActive());
    f.Edit("Text_url1")->setText(QString::fromStdString(board.MessageUrl1()));
    f.Check("Check_TopicToFilename")->setChecked(false);
    f.Check("Check_MaxMsg")->setChecked(false);
    // With the box unticked, the first run reads messages 1 to 5, so from becomes 6.
    f.Edit("Text_to")->setText(QStringLiteral("5"));
    f.Edit("Text_out")->setText(Q(f.paths.data_dir + u"/follow.txt"));
    f.dialogs.yes_no_answers = {false};
    f.window->Command_Run_Click();
    QCOMPARE(f.Edit("Text_from")->text(), QStringLiteral("6"));
    const auto before = std::filesystem::file_size(f.home.path() / "data" / "follow.txt");

    // Follows the entry just recorded and refreshes at once instead of waiting for the timer.
    f.window->Watch().Set(f.window->History().Entry(0), true);
    f.window->RefreshFollowedNow();
    // The board has 12 messages, so the follow run finds 12 − 5 = 7 new ones, appends them and
    // moves from to 13.
    QCOMPARE(f.Status(), QStringLiteral("自動巡回: 1件更新（新着7件）、0件中断"));
    QVERIFY(std::filesystem::file_size(f.home.path() / "data" / "follow.txt") > before);
    QCOMPARE(f.Edit("Text_from")->text(), QStringLiteral("13"));
    QVERIFY(!f.window->IsRunning());
    // A second refresh finds nothing new.
    f.window->RefreshFollowedNow();
    QCOMPARE(f.Status(), QStringLiteral("自動巡回: 0件更新（新着0件）、0件中断"));
  }

  void urlDrops_data() {
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("url1");
    QTest::addColumn<QString>("url2");
    QTest::addColumn<QString>("message");
    // The address in Text_url1 before each drop, which a refused drop must leave in place.
    const QString other = QStringLiteral("http://elsewhere.example/read?x=");
    // The text up to the message number becomes url1, and the rest after the number becomes url2.
    QTest::newRow("board address split around the number")
        << "http://127.0.0.1:9/board/read?topic=demo&mid=25&s=2"
        << "http://127.0.0.1:9/board/read?topic=demo&mid="
        << "&s=2" << QString();
    QTest::newRow("https accepted, mixed case")
        << "HTTPS://127.0.0.1:9/board/read?topic=demo&mid=7"
        << "HTTPS://127.0.0.1:9/board/read?topic=demo&mid=" << QString() << QString();
    QTest::newRow("only the first line of a uri-list")
        << "http://127.0.0.1:9/board/read?topic=a&mid=3\r\nhttp://127.0.0.1:9/board/read?topic=b"
        << "http://127.0.0.1:9/board/read?topic=a&mid=" << QString() << QString();
    QTest::newRow("no board recognised: whole text")
        << "http://x.example/a?b=1"
        << "http://x.example/a?b=1" << QString() << QString();
    // An ftp address is refused: both fields and Text_from keep their values, and a message is
    // shown.
    QTest::newRow("not an address")
        << "ftp://127.0.0.1/board/read?topic=demo&mid=1" << other << "keep"
        << "ドラッグされたデータはURLではありません";
  }
  void urlDrops() {
    QFETCH(QString, dropped);
    QFETCH(QString, url1);
    QFETCH(QString, url2);
    QFETCH(QString, message);
    Fixture f;
    f.Open();
    f.Edit("Text_url1")->setText(QStringLiteral("http://elsewhere.example/read?x="));
    f.Edit("Text_url2")->setText(QStringLiteral("keep"));
    f.Edit("Text_from")->setText(QStringLiteral("99"));
    f.dialogs.shown.clear();
    // Through the field's own drop event, as a drag from a browser arrives.
    DropOn(f.Edit("Text_url2"), TextDrop(dropped).get());
    QCOMPARE(f.Edit("Text_url1")->text(), url1);
    QCOMPARE(f.Edit("Text_url2")->text(), url2);
    // Accepted drops show no box at all.
    if (message.isEmpty()) {
      QVERIFY(f.dialogs.Boxes().empty());
    } else {
      QCOMPARE(Q(f.dialogs.Boxes().at(0).text), message);
      QCOMPARE(f.Edit("Text_from")->text(), QStringLiteral("99"));
    }
  }

  void urlDropSwitchesTheBoardAndResetsFrom() {
    Fixture f;
    // a_first.bbs sorts first and is selected at start; its definition is unrelated to the dropped
    // address.
    f.home.Write("a_first.bbs",
                 "[basic]\r\nname=First\r\nurl=http://first.example/\r\nmsgstr=no\r\n"
                 "first_msgno=0\r\n");
    f.Open();
    QCOMPARE(f.Combo("Combo_bbs")->currentText(), QStringLiteral("First"));
    f.Edit("Text_from")->setText(QStringLiteral("50"));
    f.dialogs.shown.clear();
    // The address matches the demo board but has no mid= number, so the board is switched with a
    // notice, from becomes 1, and a second box says the message number could not be taken.
    f.window->AcceptDrop(*TextDrop(QStringLiteral("http://127.0.0.1:8480/board/read?topic=d&n=4")));
    QCOMPARE(f.Combo("Combo_bbs")->currentText(), QStringLiteral("デモ掲示板"));
    QCOMPARE(f.Edit("Text_from")->text(), QStringLiteral("1"));
    const auto boxes = f.dialogs.Boxes();
    QCOMPARE(boxes.size(), std::size_t{2});
    QCOMPARE(boxes[0].text, std::u16string(u"掲示板をデモ掲示板に切り替えます"));
    QVERIFY(boxes[1].text.starts_with(u"掲示板は認識できましたが、発言番号の取得に失敗しました。"));
    // Dropped data of other kinds is ignored quietly.
    f.dialogs.shown.clear();
    QMimeData image;
    image.setImageData(QImage(4, 4, QImage::Format_RGB32));
    f.window->AcceptDrop(image);
    // 1 << 20 gives a 1,048,576-character text; it is refused as not an address with one box,
    // while the image adds no box.
    f.window->AcceptDrop(*TextDrop(QString(1 << 20, u'x')));
    QCOMPARE(f.dialogs.Boxes().size(), std::size_t{1});  // the long text: not an address
  }

  void fileDropOnTheOutputField() {
    Fixture f;
    f.Open();
    const QString before = f.Edit("Text_out")->text();
    f.dialogs.shown.clear();
    // A text address dropped on the output field changes neither that field nor url1 and shows
    // nothing.
    DropOn(f.Edit("Text_out"), TextDrop(QStringLiteral("http://127.0.0.1/x?mid=1")).get());
    QCOMPARE(f.Edit("Text_out")->text(), before);
    QCOMPARE(f.Edit("Text_url1")->text(), Q(kDefaultUrl1));
    QVERIFY(f.dialogs.Boxes().empty());
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/srv/keep/topic.html")),
                   QUrl::fromLocalFile(QStringLiteral("/srv/other.html"))});
    // With several files dropped, the first file's local path becomes the output.
    DropOn(f.Edit("Text_out"), &files);
    QCOMPARE(f.Edit("Text_out")->text(), QStringLiteral("/srv/keep/topic.html"));
  }

  void outputChooser_data() {
    QTest::addColumn<bool>("topic_name");
    QTest::addColumn<QString>("outfile");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("result");
    const QString home = QDir::tempPath();
    // Folder mode starts in the field's folder without its slash and adds a slash to the chosen
    // folder.
    QTest::newRow("folder: existing folder with slash") << true << home + "/" << home << "/srv/new"
                                                        << "/srv/new/";
    // The field names a file not yet written, so the chooser starts in that file's folder.
    QTest::newRow("folder: a file not yet written gives its folder")
        << true << home + "/later.html" << home << "/"
        << "/";
    // An empty answer leaves the chooser returning nothing, as a cancel, and the field keeps its
    // text.
    QTest::newRow("folder: cancelled") << true << "/"
                                       << "/" << QString() << "/";
    // File mode starts in the field's folder, and the chosen path is stored with its surrounding
    // spaces trimmed.
    QTest::newRow("file: folder of the field, spaces trimmed") << false << "/srv/out/topic.html"
                                                               << "/srv/out"
                                                               << "  /srv/out/b.html  "
                                                               << "/srv/out/b.html";
  }
  void outputChooser() {
    QFETCH(bool, topic_name);
    QFETCH(QString, outfile);
    QFETCH(QString, start);
    QFETCH(QString, answer);
    QFETCH(QString, result);
    Fixture f;
    f.Open();
    f.Check("Check_TopicToFilename")->setChecked(topic_name);
    f.Edit("Text_out")->setText(outfile);
    if (!answer.isEmpty()) f.choosers.answer = answer;
    f.Button("Command_OutFile")->click();
    QCOMPARE(f.choosers.start_folder, start);
    QCOMPARE(f.Edit("Text_out")->text(), result);
    if (topic_name) {
      QCOMPARE(f.choosers.title, QStringLiteral("保存先ﾌｫﾙﾀﾞを指定して下さい。"));
    } else {
      QCOMPARE(f.choosers.title, QStringLiteral("保存するﾌｧｲﾙを指定してください。"));
      const QString mark = Q(f.window->ReadForm().output.mark);
      // The first filter is built from the selected output definition's mark.
      QCOMPARE(f.choosers.filters.at(0), QStringLiteral("出力タイプ (*.%1) (*.%1)").arg(mark));
      QCOMPARE(f.choosers.filters.at(1), QStringLiteral("すべてのファイル (*.*) (*)"));
    }
  }

  // The network window works on a copy: OK hands it back, Cancel asks only after a change.
  void networkWindowFromTheMainWindow() {
    Fixture f;
    f.Open();
    const QString label = f.Find<QLabel>("Label_Network")->text();
    int step = 0;
    // The network window is modal, so this timer acts inside it: the first opening is cancelled,
    // the second edited and accepted; returning false after the first keeps the timer running for
    // the second.
    Repeating edit([&] {
      auto* window = qobject_cast<FormNetwork*>(QApplication::activeModalWidget());
      if (window == nullptr) return false;
      window->findChild<QLineEdit*>(QStringLiteral("Text_Retry"))->setText(QStringLiteral("5"));
      if (step++ == 0) {
        f.dialogs.yes_no_answers = {false, true};
        window->Command_Cancel_Click();  // No: stays open with the edit
        // Stops the run if the window closed on No.
        if (!window->isVisible()) qFatal("closed on No");
        window->Command_Cancel_Click();  // Yes: closes, nothing copied
        return false;
      }
      window->findChild<QRadioButton*>(QStringLiteral("Option_Proxy(2)"))->setChecked(true);
      window->findChild<QLineEdit*>(QStringLiteral("Text_Proxy_address"))->setText("10.0.0.1");
      window->findChild<QLineEdit*>(QStringLiteral("Text_Timeout"))->setText("0");
      window->findChild<QPushButton*>(QStringLiteral("Command_Ok"))->click();
      return true;
    });
    f.dialogs.shown.clear();
    f.Button("Command_Network")->click();
    // The cancelled opening changed nothing, and both boxes are the confirmation question.
    QCOMPARE(f.Find<QLabel>("Label_Network")->text(), label);
    QCOMPARE(f.dialogs.Boxes().size(), std::size_t{2});
    QCOMPARE(f.dialogs.Boxes()[0].text, std::u16string(u"変更をキャンセルしてよろしいですか？"));
    f.Button("Command_Network")->click();
    // The label shows the proxy address with the port kept at 8080, timeout 0 and retry 5; the
    // main window's hidden Text_Retry follows too.
    QCOMPARE(f.Find<QLabel>("Label_Network")->text(),
             QStringLiteral("ﾌﾟﾛｷｼ(使用する10.0.0.1:8080) ﾀｲﾑｱｳﾄ(0秒) ﾘﾄﾗｲ(5回)"));
    QCOMPARE(f.Edit("Text_Retry")->text(), QStringLiteral("5"));
  }

  void networkWindowCancelWithoutChangeAsksNothing() {
    RecordingDialogs dialogs;
    NetworkValues values;
    values.address = QStringLiteral("192.168.0.1");
    values.port = QStringLiteral("8080");
    values.timeout = QStringLiteral("15");
    values.retry = QStringLiteral("100");
    FormNetwork window(values, dialogs);
    window.show();
    // Without an edit, Cancel closes at once with no question, and the dialog reports Rejected.
    window.Command_Cancel_Click();
    QVERIFY(dialogs.Boxes().empty());
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QVERIFY(!window.isVisible());
  }

  void versionBoxAndSupportPage() {
    Fixture f;
    f.Open();
    // Replaces the source of machine facts so the version box shows fixed numbers.
    f.window->system_facts = [] {
      SystemFacts facts;
      facts.computer_name = u"host";
      facts.user_name = u"user";
      facts.total_physical = 8'000'000'000;  // does not fit 32 bits: shown in full
      facts.available_physical = 2'000'000'000;
      return facts;  // no swap: a total of 0 shows 0%
    };
    f.dialogs.shown.clear();
    f.window->findChild<QAction*>(QStringLiteral("menu_help_version"))->trigger();
    // A beep is recorded before the version box.
    QCOMPARE(f.dialogs.shown.at(0).kind, RecordingDialogs::Kind::Beep);
    const auto box = f.dialogs.Boxes().at(0);
    QCOMPARE(box.title, std::u16string(u"Threadminder　バージョン情報"));
    QVERIFY(box.text.starts_with(u"Threadminder Version 0.26 (Rev:0)\r\n"));
    QVERIFY(box.text.find(u"全物理メモリ : 8,000,000,000Byte\r\n") != std::u16string::npos);
    // Memory use is (8,000,000,000 − 2,000,000,000) / 8,000,000,000 = 75%.
    QVERIFY(box.text.find(u"メモリ使用率 : 75%\r\n") != std::u16string::npos);
    QVERIFY(box.text.ends_with(u"仮想ﾒﾓﾘ使用率 : 0%"));
    f.window->findChild<QAction*>(QStringLiteral("menu_help_website"))->trigger();
    // The website item opens SiteUrl through the shell.
    QCOMPARE(f.shell.opened.at(0), SiteUrl());
  }

  void windowGrowsButNeverShrinks() {
    Fixture f;
    FormMain& w = f.Open();
    const QSize first = w.size();
    QVERIFY(first.width() >= w.minimumWidth() && first.height() >= w.minimumHeight());
    // The first size becomes the window's minimum.
    QCOMPARE(w.minimumSize(), first);
    w.resize(first.width() + 100, first.height() + 50);
    QCOMPARE(w.size(), QSize(first.width() + 100, first.height() + 50));
    w.resize(first.width() / 2, first.height() / 2);
    // Shrinking to half is held at the first size, while growing is allowed.
    QVERIFY(w.width() >= first.width() && w.height() >= first.height());
  }
};

// Builds a main that creates the application and runs each private slot of MainWindowTest as a
// test.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
