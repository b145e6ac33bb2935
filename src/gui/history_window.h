#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "app/definition_lists.h"
#include "core/dialogs.h"
#include "core/shell.h"
#include "harvest/new_message_check.h"
#include "history/history_store.h"
#include "history/watch_list.h"

class QListView;
class QMenu;
class QStringListModel;

namespace threadminder {

// Form_record: the download history, one line per entry, newest first as the main window sorted
// it. Entries are inspected, set back into the main window, annotated, deleted and opened.
class FormRecord final : public QDialog {
  Q_OBJECT

 public:
  // What the window asks of the main window.
  struct Actions {
    // Copies an entry into the main window's controls.
    std::function<void(const HistoryEntry&)> set_to_main;
    // Reads the newest message number of an entry's topic (one request, nothing written).
    std::function<NewMessageCheck(const HistoryEntry&)> check_new_messages;
    // The follow flags changed: save them; with the refresh interval in minutes when the user
    // chose one.
    std::function<void(std::optional<int>)> watch_changed;
    // The refresh interval now, offered when a topic is followed.
    std::function<int()> follow_interval;
  };

  FormRecord(HistoryStore& store, const DefinitionList<OutputListEntry>& outputs, WatchList& watch,
             Actions actions, Dialogs& dialogs, Shell& shell, QWidget* parent = nullptr);

  // Rebuilds the list and selects `index`, clamped to the entries.
  void FillHistoryList(int index);
  int SelectedIndex() const;
  QMenu* ListPop() const { return list_pop_; }

  void Command_Set_Click();
  void Command_Delete_Click();
  void List_Recod_DblClick();
  void ShowDetail();
  void OpenTopic();
  void OpenOutput();
  void OpenFolder();
  void EditComment();
  void CheckNewMessages();
  void ToggleFollow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::u16string DetailText(int index) const;
  void ShowListPop(const QPoint& at);

  HistoryStore& store_;
  const DefinitionList<OutputListEntry>& outputs_;
  WatchList& watch_;
  Actions actions_;
  Dialogs& dialogs_;
  Shell& shell_;
  QListView* list_recod_;
  QStringListModel* lines_;
  QMenu* list_pop_;
};

}  // namespace threadminder
