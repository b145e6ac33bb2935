#pragma once

#include <QDialog>
#include <functional>

#include "app/definition_lists.h"
#include "core/dialogs.h"
#include "core/shell.h"
#include "history/history_store.h"

class QListView;
class QMenu;
class QStringListModel;

namespace threadminder {

// Form_record: the download history, one line per entry, newest first as the main window sorted
// it. Entries are inspected, set back into the main window, annotated, deleted and opened.
class FormRecord final : public QDialog {
  Q_OBJECT

 public:
  // `set_to_main` copies an entry into the main window's controls.
  FormRecord(HistoryStore& store, const DefinitionList<OutputListEntry>& outputs,
             std::function<void(const HistoryEntry&)> set_to_main, Dialogs& dialogs, Shell& shell,
             QWidget* parent = nullptr);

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

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::u16string DetailText(int index) const;
  void ShowListPop(const QPoint& at);

  HistoryStore& store_;
  const DefinitionList<OutputListEntry>& outputs_;
  std::function<void(const HistoryEntry&)> set_to_main_;
  Dialogs& dialogs_;
  Shell& shell_;
  QListView* list_recod_;
  QStringListModel* lines_;
  QMenu* list_pop_;
};

}  // namespace threadminder
