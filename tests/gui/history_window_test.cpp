// The history window: its list and popup menu, setting an entry back into the main window,
// deleting and annotating entries, all answered through the Dialogs seam.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "app/app_dir.h"
#include "gui/history_window.h"
#include "gui/main_window.h"
#include "gui/qt_text.h"
#include "gui_fakes.h"
#include "history/history_list.h"
#include "support/history_entries.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"

using namespace threadminder;
using threadminder::testing::RecordingDialogs;
using threadminder::testing::RecordingShell;
using threadminder::testing::Repeating;
using threadminder::testing::ScriptedChoosers;
using threadminder::testing::TempDir;

namespace {

// Every field is filled so the window has a complete entry to show; url1 ends at mid=, so the
// topic address is url1 followed by last_msg_no (…mid=12 for "12"). Only the title, the last
// number and the comment vary.
HistoryEntry Entry(std::u16string title, std::u16string last, std::u16string comment = u"") {
  HistoryEntry e;
  e.url1 = u"http://127.0.0.1:8480/board/read?topic=demo&mid=";
  e.from = u"1";
  e.to = u"100";
  e.maxmsg = u"0";
  e.bbs_file = u"demo_board.bbs";
  e.out_file = u"text.out";
  e.outfile = u"/srv/out/topic.txt";
  e.topictofilename = u"0";
  e.createtitleindex = u"1";
  e.nooutblank = u"1";
  e.devide = u"1";
  e.devidekind = u"2";
  e.devidecnt = u"40";
  e.devidedatekind = u"1";
  e.devidefilesize = u"300";
  e.bbs_name = u"デモ掲示板";
  e.topic_title = std::move(title);
  e.last_msg_no = std::move(last);
  e.last_date = u"2026/12/01 10:20:30";
  e.total_count = u"10";
  e.total_seconds = u"5";
  e.comment = std::move(comment);
  return e;
}

// A history window over a store, with a record of what was set back.
struct Window {
  // The store the form edits; tests read entries back from it after each command.
  HistoryStore store;
  DefinitionList<OutputListEntry> outputs;
  RecordingDialogs dialogs;
  RecordingShell shell;
  WatchList watch;
  // Titles of the entries handed to set_to_main, in order.
  std::vector<std::u16string> set_titles;
  int watch_saves = 0;
  // Last interval passed to watch_changed; nullopt when following was switched off.
  std::optional<int> chosen_interval;
  // Returned as is by check_new_messages, so a test sets it before calling CheckNewMessages.
  NewMessageCheck next_check;
  std::unique_ptr<FormRecord> form;

  // The actions' lambdas capture this, so the Window has to stay where it is for as long as the
  // form lives; the one output definition gives text.out its label and mark.
  explicit Window(std::vector<HistoryEntry> entries) {
    store = testing::StoreOf(entries);
    outputs.entries = {{u"text.out", u"テキスト", u"txt"}};
    FormRecord::Actions actions;
    actions.set_to_main = [this](const HistoryEntry& e) { set_titles.push_back(e.topic_title); };
    actions.check_new_messages = [this](const HistoryEntry&) { return next_check; };
    actions.watch_changed = [this](std::optional<int> interval) {
      ++watch_saves;
      chosen_interval = interval;
    };
    form = std::make_unique<FormRecord>(store, outputs, watch, std::move(actions), dialogs, shell);
    form->show();
  }
  QListView* List() const { return form->findChild<QListView*>(QStringLiteral("List_Recod")); }
  QPushButton* Button(const char* name) const {
    return form->findChild<QPushButton*>(QString::fromUtf8(name));
  }
  // Setting the current index is how a test picks the entry that the form's commands act on.
  void Select(int row) const { List()->setCurrentIndex(List()->model()->index(row, 0)); }
  QString Line(int row) const { return List()->model()->index(row, 0).data().toString(); }
};

}  // namespace

class HistoryWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void listsEveryEntryAndSelectsTheFirst() {
    Window w({Entry(u"一番目", u"12"), Entry(u"二番目", u"250", u"メモ")});
    QCOMPARE(w.List()->model()->rowCount(), 2);
    QCOMPARE(w.form->SelectedIndex(), 0);
    // The list text comes from HistoryListLine, which puts a non-empty comment after a tab.
    QCOMPARE(w.Line(1), ToQString(HistoryListLine(w.store.Entry(1))));
    QVERIFY(w.Line(1).endsWith(QStringLiteral("\tメモ")));
    // Command_Set is the default button, so Enter in the window presses it.
    QVERIFY(w.Button("Command_Set")->isDefault());
    QCOMPARE(w.form->windowTitle(), QStringLiteral("履歴"));
  }

  // A right click selects the line under the pointer, then the popup shows its nine items.
  void rightClickSelectsThenShowsThePopup() {
    std::vector<HistoryEntry> entries;
    // Five entries with last numbers "1" to "5" (u'1' + i), so the rows differ.
    for (int i = 0; i < 5; ++i) entries.push_back(Entry(u"題", std::u16string(1, u'1' + i)));
    Window w(std::move(entries));
    QStringList items;
    QList<bool> enabled;
    // Sending the context-menu event runs the popup's own event loop, so this timer reads the menu
    // from inside and then closes it, which lets sendEvent return.
    Repeating read_menu([&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return false;
      for (QAction* action : menu->actions()) {
        items << action->text();
        enabled << action->isEnabled();
      }
      menu->close();
      return true;
    });
    // The event position is the centre of row 3 in viewport coordinates; the global one is that
    // point mapped to the screen.
    const QRect third = w.List()->visualRect(w.List()->model()->index(3, 0));
    QContextMenuEvent click(QContextMenuEvent::Mouse, third.center(),
                            w.List()->viewport()->mapToGlobal(third.center()));
    QApplication::sendEvent(w.List()->viewport(), &click);
    QCOMPARE(w.form->SelectedIndex(), 3);
    QCOMPARE(items, QStringList({"詳細情報表示", "メイン画面に設定", "ブラウザで対象トピックを開く",
                                 "ブラウザで出力結果を開く", "フォルダを開く", "コメント編集",
                                 "新規発言チェック", "自動巡回ON/OFF", "履歴削除"}));
    // With a line selected, all nine items are enabled.
    QCOMPARE(enabled, QList<bool>({true, true, true, true, true, true, true, true, true}));
  }

  // 自動巡回ON/OFF follows the selected topic and saves the flags at once.
  void followToggleAndNewMessageCheck() {
    Window w({Entry(u"一番目", u"12"), Entry(u"二番目", u"250")});
    w.store.SetField(1, kHistoryOutfile, u"/srv/out/other.txt");  // another output: another entry
    w.Select(1);
    w.dialogs.text_answers = {u"5"};  // below the least interval
    w.form->ToggleFollow();
    QVERIFY(w.watch.IsFollowed(w.store.Entry(1)));
    // The typed 5 is raised to 10 before it reaches watch_changed, and only the selected entry is
    // followed.
    QCOMPARE(w.chosen_interval, std::optional<int>(10));
    QVERIFY(!w.watch.IsFollowed(w.store.Entry(0)));
    QCOMPARE(w.watch_saves, 1);
    w.form->ToggleFollow();  // off: no interval asked
    // Switching the only followed topic off leaves the watch list empty and reports no interval.
    QVERIFY(w.watch.Empty());
    QCOMPARE(w.chosen_interval, std::nullopt);
    w.dialogs.shown.clear();

    // From last 250 to newest 253, the box reports 253 − 250 = 3 new messages, under a title built
    // from the command's name.
    w.next_check.outcome = NewMessageCheck::Outcome::Checked;
    w.next_check.last = 250;
    w.next_check.newest = 253;
    w.form->CheckNewMessages();
    const auto box = w.dialogs.Boxes().at(0);
    QCOMPARE(box.title, std::u16string(u"Threadminder - 新規発言チェック"));
    QCOMPARE(box.text, std::u16string(u"二番目 : 新着3件（MSG:253まで）"));
  }

  void doubleClickAsksBeforeSetting() {
    Window w({Entry(u"一番目", u"12"), Entry(u"二番目", u"250")});
    w.Select(1);
    // No leaves the form open and sets nothing; Yes hands entry 1 to set_to_main and closes the
    // form.
    w.dialogs.yes_no_answers = {false, true};
    w.form->List_Recod_DblClick();
    QVERIFY(w.set_titles.empty());
    QVERIFY(w.form->isVisible());
    w.form->List_Recod_DblClick();
    QCOMPARE(w.set_titles, std::vector<std::u16string>{u"二番目"});
    QVERIFY(!w.form->isVisible());
    // The question is a details box: the title line first, the output type as named by the outputs
    // definition, then the question itself.
    const auto question = w.dialogs.Boxes().at(0);
    QCOMPARE(question.title, std::u16string(u"Threadminder - 履歴詳細"));
    QVERIFY(question.text.starts_with(u"タイトル : 二番目\r\n"));
    QVERIFY(question.text.find(u"出力タイプ : テキスト\r\n") != std::u16string::npos);
    QVERIFY(question.text.ends_with(u"\r\n\r\n選択された履歴をメイン画面にセットしますか？"));
  }

  void deleteAsksAndTheLastDeleteCloses() {
    Window w({Entry(u"一番目", u"12"), Entry(u"二番目", u"13"), Entry(u"三番目", u"14")});
    w.Select(2);
    // No, then Yes: the first click keeps all three entries, the second deletes row 2, and the
    // selection moves to the new last row, 1.
    w.dialogs.yes_no_answers = {false, true};
    w.Button("Command_Delete")->click();  // No
    QCOMPARE(w.store.size(), std::size_t{3});
    w.Button("Command_Delete")->click();  // Yes: the new last line is selected
    QCOMPARE(w.store.size(), std::size_t{2});
    QCOMPARE(w.form->SelectedIndex(), 1);
    QCOMPARE(w.dialogs.Boxes().at(0).title, std::u16string(u"Threadminder - 削除確認"));
    // The Delete key on the list deletes too.
    w.dialogs.yes_no_answers = {true, true};
    // The Delete key on the list asks the same question; a Yes on the final entry empties the
    // store and closes the window.
    QTest::keyClick(w.List(), Qt::Key_Delete);
    QCOMPARE(w.store.size(), std::size_t{1});
    QVERIFY(w.form->isVisible());
    QTest::keyClick(w.List(), Qt::Key_Delete);
    QVERIFY(w.store.empty());
    QVERIFY(!w.form->isVisible());
  }

  // Columns: the stored comment, what is typed into the text box, the Yes/No answers scripted, the
  // comment afterwards, and how many confirmations were asked.
  void commentEdit_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("typed");  // empty list: the box is cancelled
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("questions");
    QTest::newRow("new comment") << "" << QStringList{"新しい"} << QList<bool>{} << "新しい" << 0;
    QTest::newRow("cancel on an empty comment asks nothing")
        << "" << QStringList{} << QList<bool>{} << "" << 0;
    // An emptied or cancelled edit of an existing comment asks whether to keep it: Yes keeps the
    // old text, No clears it.
    QTest::newRow("emptied, then keep it")
        << "古い" << QStringList{""} << QList<bool>{true} << "古い" << 1;
    QTest::newRow("cancelled, then delete it")
        << "古い" << QStringList{} << QList<bool>{false} << "" << 1;
  }
  void commentEdit() {
    QFETCH(QString, before);
    QFETCH(QStringList, typed);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, after);
    QFETCH(int, questions);
    Window w({Entry(u"題", u"12", FromQString(before))});
    // A nullopt text answer stands for the box being cancelled.
    if (typed.isEmpty())
      w.dialogs.text_answers = {std::nullopt};
    else
      w.dialogs.text_answers = {FromQString(typed.front())};
    for (bool answer : answers) w.dialogs.yes_no_answers.push_back(answer);
    w.form->EditComment();
    QCOMPARE(ToQString(w.store.Entry(0).comment), after);
    // Counts only the Yes/No boxes, and each must carry the comment confirmation title.
    int asked = 0;
    for (const auto& box : w.dialogs.Boxes()) {
      if (box.kind == RecordingDialogs::Kind::YesNo) {
        ++asked;
        QCOMPARE(box.title, std::u16string(u"Threadminder - コメント編集確認"));
      }
    }
    QCOMPARE(asked, questions);
    // The list line is redrawn from the stored entry after the edit.
    QCOMPARE(w.Line(0), ToQString(HistoryListLine(w.store.Entry(0))));
  }

  void opensGoThroughTheShell() {
    HistoryEntry unsafe = Entry(u"題", u"12");
    // The second entry's address is a file address, not a web address.
    unsafe.url1 = u"file:///etc/passwd#";
    Window w({Entry(u"題", u"12"), unsafe});
    w.form->OpenTopic();
    w.form->OpenFolder();
    QCOMPARE(w.shell.opened.at(0),
             std::u16string(u"http://127.0.0.1:8480/board/read?topic=demo&mid=12"));
    // The sum counts the folder command whether it went through Open or OpenFolder.
    QCOMPARE(w.shell.opened.size() + w.shell.folders.size(), std::size_t{2});
    w.Select(1);
    w.form->OpenTopic();  // a hand-edited address that is not a web address is not opened
    QCOMPARE(w.shell.opened.size() + w.shell.folders.size(), std::size_t{2});
  }

  // From the main window: the history button sorts and opens the window; Set copies the entry
  // into the controls and the lists follow.
  void setBackIntoTheMainWindow() {
    TempDir home;
    const AppPaths paths = MakeAppPaths(home.dir());
    CopyBundledDefinitions(FindBundledDefsDir(), paths.app_dir);
    // a_first.bbs sorts before demo_board.bbs, so it is the board list's first item.
    home.Write("a_first.bbs", "[basic]\r\nname=First\r\n");
    home.Write("data/.keep", "");
    RecordingDialogs dialogs;
    RecordingShell shell;
    ScriptedChoosers choosers;
    FormMain main(paths, dialogs, shell, choosers);
    main.LoadSettings();
    main.show();
    // This entry names a board file that is not installed and has the older date, so after sorting
    // it is row 1.
    HistoryEntry gone = Entry(u"古い題", u"9");
    gone.bbs_file = u"gone.bbs";
    gone.last_date = u"2020/01/01 00:00:00";
    main.History() = testing::StoreOf({gone, Entry(u"新しい題", u"250")});
    auto* combo_out = main.findChild<QComboBox*>(QStringLiteral("Combo_out"));
    combo_out->setCurrentIndex(0);

    // Each pass opens the history window from the button; the timer answers the modal window by
    // selecting the row and pressing Set.
    for (int row : {0, 1}) {
      Repeating set([&] {
        auto* window = qobject_cast<FormRecord*>(QApplication::activeModalWidget());
        if (window == nullptr) return false;
        window->findChild<QListView*>(QStringLiteral("List_Recod"))
            ->setCurrentIndex(window->findChild<QListView*>(QStringLiteral("List_Recod"))
                                  ->model()
                                  ->index(row, 0));
        window->findChild<QPushButton*>(QStringLiteral("Command_Set"))->click();
        return true;
      });
      main.findChild<QPushButton*>(QStringLiteral("Command_Record"))->click();
      QVERIFY(QApplication::activeModalWidget() == nullptr);
      if (row == 0) {
        // Sorted newest first: row 0 is the 250 entry.
        QCOMPARE(main.findChild<QLineEdit*>(QStringLiteral("Text_from"))->text(),
                 QStringLiteral("251"));
        // Text_to also holds 250 + 1 = 251, and it is enabled because the entry's maxmsg of 0
        // unticks Check_MaxMsg.
        QCOMPARE(main.findChild<QLineEdit*>(QStringLiteral("Text_to"))->text(),
                 QStringLiteral("251"));
        QVERIFY(main.findChild<QLineEdit*>(QStringLiteral("Text_to"))->isEnabled());
        QVERIFY(!main.findChild<QCheckBox*>(QStringLiteral("Check_MaxMsg"))->isChecked());
        QCOMPARE(main.ReadForm().output.file, std::u16string(u"text.out"));
        QCOMPARE(main.ReadForm().devidekind, 2);
        QCOMPARE(main.ReadForm().devidedatekind, 1);
        QCOMPARE(main.ReadForm().board.file, std::u16string(u"demo_board.bbs"));
        // The board list keeps its selection when the entry's file is gone.
        main.findChild<QComboBox*>(QStringLiteral("Combo_bbs"))->setCurrentIndex(0);
      } else {
        // Row 1 is the older entry: from is 9 + 1 = 10, and the board stays a_first.bbs, selected
        // just before, since gone.bbs is not in the list.
        QCOMPARE(main.findChild<QLineEdit*>(QStringLiteral("Text_from"))->text(),
                 QStringLiteral("10"));
        QCOMPARE(main.ReadForm().board.file, std::u16string(u"a_first.bbs"));
      }
    }
  }
};

QTEST_MAIN(HistoryWindowTest)
#include "history_window_test.moc"
