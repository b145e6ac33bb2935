/*
 * Shows the stored history as one tab-separated line per entry, drawn in aligned columns by a
 * delegate that also stars the followed topics. Buttons, the context menu, double-click and the
 * Delete key all act on the current row through SelectedIndex, which gives -1 when there is none,
 * and each action reads its entry back from the store by that index. After a change to the store
 * the list model is rebuilt from it by FillHistoryList. Setting an entry on the main window,
 * checking for new messages and changes to following go out through the Actions callbacks.
 */
#include "gui/history_window.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/app_info.h"
#include "gui/qt_text.h"
#include "history/history_list.h"
#include "text/number.h"
#include "view/history_open.h"
#include "view/history_set.h"

namespace threadminder {
namespace {

// Caption prefix of every message box this dialog shows.
const std::u16string kTitle = kAppName;

// Draws a history line in columns at the widths its fields are fitted to (in Shift_JIS bytes),
// so they line up in a proportional font; a field wider than its column is elided there.
class HistoryLineDelegate final : public QStyledItemDelegate {
 public:
  // `followed` gets a model row and says whether that row is drawn with the star.
  HistoryLineDelegate(std::function<bool(int)> followed, QObject* parent)
      : QStyledItemDelegate(parent), followed_(std::move(followed)) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // The style draws the background, selection and focus with the text cleared; the fields are
    // then drawn by hand on top of that.
    const QStringList fields = item.text.split(u'\t');
    item.text.clear();
    const QWidget* widget = item.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const QFontMetrics& metrics = item.fontMetrics;
    // A byte is half a full-width character, or one half-width digit when that is wider.
    const int byte = std::max((metrics.horizontalAdvance(QChar(0x56FD)) + 1) / 2,
                              metrics.horizontalAdvance(u'0'));
    const int gap = byte;
    // Date, time and "(number)" take 19 bytes; the board 19; the title before a comment 29.
    const int widths[] = {19 * byte + gap, 19 * byte + gap, 29 * byte + gap};
    QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    painter->save();
    painter->setPen(item.palette.color(
        option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(item.font);
    // A followed topic is marked in a narrow column of its own.
    const int mark = 2 * byte + gap / 2;
    if (followed_(index.row()))
      painter->drawText(QRect(area.left(), area.top(), mark, area.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("★"));
    area.setLeft(area.left() + mark);
    // Columns stop once the remaining area has no width left.
    for (qsizetype i = 0; i < fields.size() && area.width() > 0; ++i) {
      // The final field, or the fourth when there are more, takes all the remaining width: fields
      // from there on are joined with spaces and clipped to one line, not elided; with five
      // fields, the fourth and fifth share that last column.
      const bool last = i == fields.size() - 1 || i >= 3;
      // A column is cut short when less room than its width is left.
      const int width = last ? area.width() : std::min(widths[i], area.width());
      const QString shown = last ? fields.mid(i).join(u' ')
                                 : metrics.elidedText(fields[i], Qt::ElideRight, width - gap);
      painter->drawText(QRect(area.left(), area.top(), width, area.height()),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
      if (last) break;
      area.setLeft(area.left() + width);
    }
    painter->restore();
  }

 private:
  std::function<bool(int)> followed_;
};

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption,
                    const QString& tip) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setToolTip(tip);
  return button;
}

}  // namespace

FormRecord::FormRecord(HistoryStore& store, const DefinitionList<OutputListEntry>& outputs,
                       WatchList& watch, Actions actions, Dialogs& dialogs, Shell& shell,
                       QWidget* parent)
    : QDialog(parent),
      store_(store),
      outputs_(outputs),
      watch_(watch),
      actions_(std::move(actions)),
      dialogs_(dialogs),
      shell_(shell) {
  setObjectName(QStringLiteral("Form_record"));
  setWindowTitle(QStringLiteral("履歴"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::CustomizeWindowHint);

  list_recod_ = new QListView(this);
  list_recod_->setObjectName(QStringLiteral("List_Recod"));
  lines_ = new QStringListModel(this);
  list_recod_->setModel(lines_);
  list_recod_->setUniformItemSizes(true);  // 100,000 lines scroll without measuring each
  list_recod_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_recod_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The row is checked against the store size first, so a row with no store entry never reaches
  // the watch list and gets no star.
  list_recod_->setItemDelegate(new HistoryLineDelegate(
      [this](int row) {
        return row >= 0 && row < static_cast<int>(store_.size()) &&
               watch_.IsFollowed(store_, static_cast<std::size_t>(row));
      },
      list_recod_));
  list_recod_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Lets eventFilter turn the Delete key into the delete command.
  list_recod_->installEventFilter(this);
  const int char_width = list_recod_->fontMetrics().horizontalAdvance(QChar(0x56FD));
  // Sized in widths of one wide character: 62 across and 18 down.
  list_recod_->setMinimumSize(char_width * 62, char_width * 18);
  connect(list_recod_, &QListView::doubleClicked, this, &FormRecord::List_Recod_DblClick);
  connect(list_recod_, &QListView::customContextMenuRequested, this, &FormRecord::ShowListPop);

  auto* hint = new QLabel(
      QStringLiteral("※リストを右クリックするとポップアップメニューが表示されます"), this);
  hint->setObjectName(QStringLiteral("Label1"));

  auto* command_delete =
      Button(this, QStringLiteral("Command_Delete"), QStringLiteral("選択された履歴を削除(&D)"),
             QStringLiteral("履歴を削除します"));
  auto* command_set =
      Button(this, QStringLiteral("Command_Set"), QStringLiteral("メイン画面に設定(&E)"),
             QStringLiteral("選択された履歴を前のメイン画面にセットします"));
  auto* command_cancel = Button(this, QStringLiteral("Command_Cancel"), QStringLiteral("戻る(&C)"),
                                QStringLiteral("このフォームを閉じます"));
  command_set->setDefault(true);  // Enter; Esc closes the dialog like 戻る
  connect(command_delete, &QPushButton::clicked, this, &FormRecord::Command_Delete_Click);
  connect(command_set, &QPushButton::clicked, this, &FormRecord::Command_Set_Click);
  connect(command_cancel, &QPushButton::clicked, this, &FormRecord::reject);

  list_pop_ = new QMenu(this);
  list_pop_->setObjectName(QStringLiteral("ListPop"));
  // Each handler is connected with this dialog as its context, so the connection ends with the
  // dialog.
  auto item = [this](const QString& caption, auto handler) {
    QAction* action = list_pop_->addAction(caption);
    if constexpr (!std::is_same_v<decltype(handler), std::nullptr_t>)
      connect(action, &QAction::triggered, this, handler);
    else
      action->setEnabled(false);
  };
  item(QStringLiteral("詳細情報表示"), [this] { ShowDetail(); });
  // Beeps, then acts exactly as the set button does.
  item(QStringLiteral("メイン画面に設定"), [this] {
    dialogs_.Beep();
    Command_Set_Click();
  });
  item(QStringLiteral("ブラウザで対象トピックを開く"), [this] { OpenTopic(); });
  item(QStringLiteral("ブラウザで出力結果を開く"), [this] { OpenOutput(); });
  item(QStringLiteral("フォルダを開く"), [this] { OpenFolder(); });
  item(QStringLiteral("コメント編集"), [this] { EditComment(); });
  item(QStringLiteral("新規発言チェック"), [this] { CheckNewMessages(); });
  item(QStringLiteral("自動巡回ON/OFF"), [this] { ToggleFollow(); });
  item(QStringLiteral("履歴削除"), [this] {
    dialogs_.Beep();
    Command_Delete_Click();
  });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(command_delete);
  buttons->addStretch();
  buttons->addWidget(command_set);
  buttons->addWidget(command_cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_recod_, 1);
  layout->addWidget(hint);
  layout->addLayout(buttons);

  // Rows and selection come from FillHistoryList; an empty store shows an empty list.
  if (!store_.empty()) FillHistoryList(0);
  adjustSize();
  // Centered on the available area of its screen; left in place without a screen.
  if (QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
}

void FormRecord::FillHistoryList(int index) {
  // Qualified so the free function that builds the lines is called, not this member of the same
  // name.
  const HistoryList list = threadminder::FillHistoryList(store_, index);
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(list.lines.size()));
  for (const std::u16string& line : list.lines) lines << ToQString(line);
  // Replacing the string list resets the model, losing the current row, so the selection is set
  // again afterwards.
  lines_->setStringList(lines);
  if (list.selected >= 0) {
    const QModelIndex selected = lines_->index(list.selected);
    list_recod_->setCurrentIndex(selected);
    list_recod_->scrollTo(selected);
  }
}

int FormRecord::SelectedIndex() const {
  const QModelIndex current = list_recod_->currentIndex();
  // A row past the end of the store counts as no selection, the same as an invalid index.
  if (!current.isValid() || current.row() >= static_cast<int>(store_.size())) return -1;
  return current.row();
}

std::u16string FormRecord::DetailText(int index) const {
  const HistoryEntry entry = store_.Entry(static_cast<std::size_t>(index));
  // The entry's output file is looked up in the output definitions; without a match the detail
  // text gets no output name.
  const std::optional<std::u16string> output = OutputTypeName(outputs_, entry.out_file);
  return HistoryDetailText(entry,
                           output ? std::optional<std::u16string_view>(*output) : std::nullopt);
}

void FormRecord::Command_Set_Click() {
  const int index = SelectedIndex();
  if (index < 0) return;
  actions_.set_to_main(store_.Entry(static_cast<std::size_t>(index)));
  // The entry is handed to the main window first, then the dialog closes as accepted.
  accept();
}

void FormRecord::List_Recod_DblClick() {
  const int index = SelectedIndex();
  if (index < 0) return;
  dialogs_.Beep();
  // Yes runs the set command, which reads the selection again.
  if (dialogs_.AskYesNo(
          kTitle + u" - 履歴詳細",
          DetailText(index) + u"\r\n" + u"選択された履歴をメイン画面にセットしますか？"))
    Command_Set_Click();
}

void FormRecord::ShowDetail() {
  const int index = SelectedIndex();
  if (index < 0) return;
  dialogs_.Beep();
  dialogs_.ShowMessage(kTitle + u" - 履歴詳細", DialogIcon::Information, DetailText(index));
}

void FormRecord::Command_Delete_Click() {
  const int index = SelectedIndex();
  if (index < 0) return;
  dialogs_.Beep();
  if (!dialogs_.AskYesNo(kTitle + u" - 削除確認",
                         DetailText(index) + u"\r\n" + u"選択された履歴を削除してよろしいですか？"))
    return;
  // Erasing the last entry leaves nothing to show, so the dialog closes as rejected; otherwise the
  // list is rebuilt around the same index.
  store_.Erase(index);
  if (store_.empty()) {
    lines_->setStringList({});
    reject();
    return;
  }
  FillHistoryList(index);
}

void FormRecord::OpenTopic() {
  const int index = SelectedIndex();
  if (index >= 0) OpenHistoryTopic(store_.Entry(static_cast<std::size_t>(index)), shell_);
}

void FormRecord::OpenOutput() {
  const int index = SelectedIndex();
  if (index >= 0)
    OpenHistoryOutput(store_.Entry(static_cast<std::size_t>(index)), dialogs_, shell_);
}

void FormRecord::OpenFolder() {
  const int index = SelectedIndex();
  if (index >= 0)
    OpenHistoryFolder(store_.Entry(static_cast<std::size_t>(index)), dialogs_, shell_);
}

void FormRecord::EditComment() {
  const int index = SelectedIndex();
  if (index < 0) return;
  const std::size_t at = static_cast<std::size_t>(index);
  const std::u16string comment(store_.Field(at, kHistoryComment));
  const std::optional<std::u16string> answer =
      dialogs_.AskText(kTitle + u" - コメント編集", u"コメントを編集してください", comment);
  // A non-empty answer replaces the comment. A cancelled or empty answer over an existing comment
  // asks again: yes keeps the comment, no clears it. With no comment before, nothing is stored.
  if (answer && !answer->empty()) {
    store_.SetField(at, kHistoryComment, *answer);
  } else if (!comment.empty()) {
    dialogs_.Beep();
    if (dialogs_.AskYesNo(
            kTitle + u" - コメント編集確認",
            u"コメントの編集をキャンセルしますか？\r\n処理をキャンセルする場合は[はい] "
            u"コメントを削除する場合は[いいえ]を選択してください"))
      return;
    store_.SetField(at, kHistoryComment, {});
  }
  FillHistoryList(index);
}

void FormRecord::CheckNewMessages() {
  const int index = SelectedIndex();
  if (index < 0) return;
  const HistoryEntry entry = store_.Entry(static_cast<std::size_t>(index));
  // The check blocks, so a wait cursor is shown until it returns and is gone before the message
  // box.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const NewMessageCheck check = actions_.check_new_messages(entry);
  QApplication::restoreOverrideCursor();
  dialogs_.ShowMessage(kTitle + u" - 新規発言チェック", DialogIcon::Information,
                       NewMessageLine(entry, check));
}

void FormRecord::ToggleFollow() {
  const int index = SelectedIndex();
  if (index < 0) return;
  std::optional<int> interval;
  // An interval is asked only when Toggle returns true; otherwise, or when the question is
  // cancelled, `interval` stays empty.
  if (watch_.Toggle(store_.Entry(static_cast<std::size_t>(index)))) {
    // Followed topics are refreshed while the program is idle, this often.
    const int now =
        actions_.follow_interval ? actions_.follow_interval() : WatchList::kDefaultInterval;
    if (auto answer =
            dialogs_.AskText(kTitle + u" - 自動巡回",
                             u"巡回する間隔（分、10以上）を入力してください", FormatNumber(now))) {
      // The answer is capped at 10080 minutes, rounded, and raised to kMinimumInterval at least:
      // "20000" becomes 10080.
      interval = std::max(WatchList::kMinimumInterval,
                          RoundToWhole<int>(std::min(ReadNumber(*answer), 10080.0)));
    }
  }
  // The callback runs after every toggle, with or without an interval, then the list repaints so
  // the star column follows the change.
  if (actions_.watch_changed) actions_.watch_changed(interval);
  list_recod_->viewport()->update();
}

void FormRecord::ShowListPop(const QPoint& at) {
  // The line under the pointer becomes the selection before the menu opens.
  const QModelIndex under = list_recod_->indexAt(at);
  if (under.isValid()) list_recod_->setCurrentIndex(under);
  // The menu opens at the pointer in screen coordinates and blocks until it closes.
  list_pop_->exec(list_recod_->viewport()->mapToGlobal(at));
}

bool FormRecord::eventFilter(QObject* watched, QEvent* event) {
  // Delete on the list runs the delete command and is consumed; every other event goes on to
  // QDialog.
  if (watched == list_recod_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    Command_Delete_Click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace threadminder
