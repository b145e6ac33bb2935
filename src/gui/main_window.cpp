/*
 * Builds the main window of the downloader and carries every action started from it: settings move
 * between the widgets and a MainSettings value through ReadForm and ShowFields. Downloads, update
 * checks and the timed refresh of followed topics run inside a RunModeScope. The scope switches
 * the window to run mode, snapshots the form into run_form_, and can copy run_form_ back on each
 * pump. pump_'s cancel flag is false during a run and true while idle, and every blocking action
 * reads it. A close during a run is deferred: it cancels the run, and the window closes when the
 * run returns.
 */
#include "gui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

#include "app/definition_commands.h"
#include "app/home_lock.h"
#include "app/network_label.h"
#include "app/settings_file.h"
#include "core/app_info.h"
#include "core/quiet_dialogs.h"
#include "core/save_report.h"
#include "gui/download_window.h"
#include "gui/history_window.h"
#include "gui/network_window.h"
#include "gui/qt_text.h"
#include "harvest/harvest_run.h"
#include "harvest/new_message_check.h"
#include "harvest/run_recovery.h"
#include "view/history_set.h"
#include "view/output_chooser.h"
#include "view/output_viewer.h"
#include "view/refresh_followed.h"
#include "view/url_drop.h"

namespace threadminder {
namespace {

// Shown by Command_Record_Click when the history has no entries; the text ends with a CR LF pair.
constexpr char16_t kEmptyHistory[] = u"履歴情報は有りません\r\n";

// Returns the pointer it was given, so a widget can be created, named and placed in one
// expression. An empty tip leaves the tooltip untouched.
template <typename Widget>
Widget* Named(Widget* widget, const QString& name, const QString& tip = {}) {
  widget->setObjectName(name);
  if (!tip.isEmpty()) widget->setToolTip(tip);
  return widget;
}

// The minimum width is width_chars widths of the digit '0' plus 12 pixels. For example, 5
// characters with an 8-pixel '0' gives 52 pixels.
QLineEdit* TextBox(QWidget* parent, const QString& name, const QString& text, const QString& tip,
                   int width_chars) {
  auto* box = Named(new QLineEdit(text, parent), name, tip);
  box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('0')) * width_chars + 12);
  return box;
}

// Auto-default is off, so a button never becomes the default merely by taking focus. Return and
// Enter are routed by keyPressEvent.
QPushButton* Button(QWidget* parent, const QString& name, const QString& caption,
                    const QString& tip = {}) {
  auto* button = Named(new QPushButton(caption, parent), name, tip);
  button->setAutoDefault(false);
  return button;
}

QGroupBox* Frame(QWidget* parent, const QString& name, const QString& caption) {
  return Named(new QGroupBox(caption, parent), name);
}

// An option group: radio buttons named name(0..n-1), exclusive.
QButtonGroup* OptionGroup(QWidget* owner, const QString& name,
                          const std::vector<std::pair<QString, QString>>& captions_and_tips,
                          QWidget* parent) {
  // The group belongs to owner and the buttons to parent. Each button's id is its index, so
  // checkedId() returns that index, or -1 when none is checked. ReadForm stores these ids as they
  // are.
  auto* group = new QButtonGroup(owner);
  group->setObjectName(name);
  // The names carry the index, for example "Option_Error(2)" for the third button of that group.
  for (int i = 0; i < static_cast<int>(captions_and_tips.size()); ++i) {
    auto* option = Named(new QRadioButton(captions_and_tips[i].first, parent),
                         QStringLiteral("%1(%2)").arg(name).arg(i), captions_and_tips[i].second);
    group->addButton(option, i);
  }
  return group;
}

// Selects option `index`; none for an index outside the group.
void SelectOption(QButtonGroup* group, int index) {
  // QButtonGroup::button returns null for an id that isn't in the group. Only then does the code
  // below clear every button.
  QAbstractButton* wanted = group->button(index);
  if (wanted != nullptr) {
    wanted->setChecked(true);
    return;
  }
  // An exclusive group won't let its checked button be unchecked, so exclusivity is lifted while
  // clearing and restored after. checkedId() then gives -1.
  group->setExclusive(false);
  for (QAbstractButton* button : group->buttons()) button->setChecked(false);
  group->setExclusive(true);
}

// Unchanged text is left alone. ShowRunFields calls this on every pump, and rewriting the same
// text would reset the cursor and selection each time.
void SetText(QLineEdit* box, const std::u16string& text) {
  const QString value = ToQString(text);
  if (box->text() == value) return;
  box->setText(value);
  box->setCursorPosition(0);  // a long address or path shows its beginning
}

std::u16string Text(const QLineEdit* box) { return FromQString(box->text()); }

template <typename Entry>
void FillCombo(QComboBox* combo, const DefinitionList<Entry>& list) {
  // The combo is cleared first, so refilling after an update check never duplicates lines. A
  // selected index of -1 leaves nothing chosen.
  combo->clear();
  for (const std::u16string& line : list.lines) combo->addItem(ToQString(line));
  combo->setCurrentIndex(list.selected);
}

// Everything before the last "/" of a path: the folder the file dialog starts in.
QString FolderOf(const QString& path) {
  // Examples: "/a/b.html" gives "/a", "/x.html" gives "/" (slash at 0), and "x.html" or an empty
  // path gives an empty string (slash at -1).
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash <= 0 ? (slash == 0 ? QStringLiteral("/") : QString()) : path.left(slash);
}

}  // namespace

FormMain::FormMain(AppPaths paths, Dialogs& dialogs, Shell& shell, OutputChoosers& choosers,
                   QWidget* parent)
    : QMainWindow(parent),
      paths_(std::move(paths)),
      dialogs_(dialogs),
      shell_(shell),
      choosers_(choosers),
      fetcher_(&pump_) {
  // The frames are built in the order they stack in the vertical layout. The network frames built
  // by BuildHiddenNetworkFrames are parented but never added to it.
  setObjectName(QStringLiteral("Form_main"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  // Drops on the window itself go through dropEvent to AcceptDrop. Drops on the watched line edits
  // are handled in eventFilter.
  setAcceptDrops(true);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  BuildUrlFrame(central, layout);
  BuildDefinitionFrames(central, layout);
  BuildOutFileFrame(central, layout);
  BuildErrorAndNetworkFrames(central, layout);
  BuildHiddenNetworkFrames(central);
  BuildBottomRow(central, layout);
  setCentralWidget(central);
  BuildMenus();

  // QLineEdit takes text drops on its own. The filter intercepts drags on the two URL fields and
  // the output field, so their drops reach AcceptDrop or AcceptFileDrop instead.
  for (QLineEdit* field : {text_url1_, text_url2_, text_out_}) field->installEventFilter(this);
  // The filter turns a double-click on the network label into Command_Network_Click.
  label_network_->installEventFilter(this);
  // Starts idle: controls enabled, Cancel disabled and the pump's cancel flag set.
  SetRunMode(false);
  // The timer isn't started here. RestartFollowTimer starts it once LoadSettings has read the
  // follow list and interval.
  follow_timer_ = new QTimer(this);
  connect(follow_timer_, &QTimer::timeout, this, &FormMain::RefreshFollowedNow);
  // Called by Command_Record_Click after the history is sorted. The dialog gets references to
  // history_, outputs_ and watch_, so its edits act on this window's data directly.
  open_history = [this] {
    FormRecord::Actions actions;
    actions.set_to_main = [this](const HistoryEntry& entry) { SetHistoryEntry(entry); };
    actions.check_new_messages = [this](const HistoryEntry& entry) {
      // The idle window's cancel flag is set; the one request of the check must not see it.
      pump_.SetCancel(false);
      NewMessageCheck check =
          CheckForNewMessages(entry, paths_.app_dir, ReadForm(), fetcher_, pump_);
      // Back to the idle state, so a later blocking call outside a run still sees a cancelled
      // pump.
      pump_.SetCancel(true);
      return check;
    };
    // A failed save is reported, but the interval is still applied and the timer restarted. The
    // interval file is written only when the dialog passes a value.
    actions.watch_changed = [this](std::optional<int> interval) {
      std::u16string error;
      if (!watch_.Save(WatchPath(), &error))
        ReportSaveFailure(dialogs_, u"巡回リストを保存できませんでした", WatchPath(), error);
      if (interval) {
        follow_minutes_ = *interval;
        WatchList::SaveInterval(WatchIniPath(), follow_minutes_);
      }
      RestartFollowTimer();
    };
    actions.follow_interval = [this] { return follow_minutes_; };
    // The dialog lives on the stack: exec() blocks until it closes, and it is destroyed when the
    // callback returns.
    FormRecord window(history_, outputs_, watch_, std::move(actions), dialogs_, shell_, this);
    window.exec();
  };
}

FormMain::~FormMain() = default;

void FormMain::BuildUrlFrame(QWidget* parent, QVBoxLayout* layout) {
  QGroupBox* frame = Frame(parent, QStringLiteral("Frame_Url"),
                           QStringLiteral("取得URLと取得メッセージ番号の設定"));
  // Column 0 holds the first part of the URL and column 2 the rest. The stretch factors 4 and 1
  // set below give the first part most of the width.
  text_url1_ = TextBox(
      frame, QStringLiteral("Text_url1"), {},
      QStringLiteral("取得したいトピックのURLの先頭からメッセージ番号の手前までを入力します"), 28);
  text_url2_ = TextBox(frame, QStringLiteral("Text_url2"), {},
                       QStringLiteral("メッセージ番号以降を入力します"), 8);

  // The number fields sit on a coloured backdrop with white captions.
  auto* backdrop = Named(new QWidget(frame), QStringLiteral("Label_seq_bg(2)"));
  // A plain QWidget paints its palette's Window colour only with auto-fill on.
  backdrop->setAutoFillBackground(true);
  QPalette colours = backdrop->palette();
  colours.setColor(QPalette::Window, QColor(128, 128, 255));
  colours.setColor(QPalette::WindowText, Qt::white);
  backdrop->setPalette(colours);
  text_from_ = TextBox(backdrop, QStringLiteral("Text_from"), QStringLiteral("1"),
                       QStringLiteral("取得したいメッセージ番号の開始位置"), 5);
  text_to_ = TextBox(backdrop, QStringLiteral("Text_to"), QStringLiteral("100"),
                     QStringLiteral("取得したいメッセージ番号の終了位置"), 5);
  auto* tilde = Named(new QLabel(QStringLiteral("～"), backdrop), QStringLiteral("Label6(1)"));
  tilde->setAlignment(Qt::AlignCenter);
  auto* caption =
      Named(new QLabel(QStringLiteral("取得メッセージ番号"), backdrop), QStringLiteral("Label1"));
  caption->setAlignment(Qt::AlignCenter);
  caption->setBuddy(text_from_);
  // Each number field is capped at its own minimum width, so the backdrop never grows wider.
  for (QLineEdit* number : {text_from_, text_to_}) number->setMaximumWidth(number->minimumWidth());
  backdrop->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* numbers = new QGridLayout(backdrop);
  numbers->setContentsMargins(6, 4, 6, 4);
  numbers->addWidget(text_from_, 0, 0);
  numbers->addWidget(tilde, 0, 1);
  numbers->addWidget(text_to_, 0, 2);
  numbers->addWidget(caption, 1, 0, 1, 3);

  auto* open_url = Button(frame, QStringLiteral("Command_OpenUrl"), QStringLiteral("表示(&1)"),
                          QStringLiteral("ブラウザで最初のメッセージを表示"));
  check_max_msg_ = Named(new QCheckBox(QStringLiteral("最大メッセージ数まで取得"), frame),
                         QStringLiteral("Check_MaxMsg"));
  auto* record = Button(frame, QStringLiteral("Command_Record"), QStringLiteral("履歴(&2)"),
                        QStringLiteral("履歴一覧画面を表示"));
  connect(open_url, &QPushButton::clicked, this, &FormMain::Command_OpenUrl_Click);
  connect(record, &QPushButton::clicked, this, &FormMain::Command_Record_Click);
  // Toggling the check box re-evaluates whether Text_to can be edited.
  connect(check_max_msg_, &QCheckBox::toggled, this, &FormMain::SyncToField);

  auto* left_below = new QHBoxLayout;
  left_below->addWidget(open_url);
  left_below->addWidget(check_max_msg_);
  left_below->addStretch();
  auto* grid = new QGridLayout(frame);
  grid->addWidget(text_url1_, 0, 0, Qt::AlignTop);
  grid->addLayout(left_below, 1, 0);
  grid->addWidget(backdrop, 0, 1, 2, 1);
  grid->addWidget(text_url2_, 0, 2, Qt::AlignTop);
  grid->addWidget(record, 1, 2);
  grid->setColumnStretch(0, 4);
  grid->setColumnStretch(2, 1);
  layout->addWidget(frame);
}

void FormMain::BuildDefinitionFrames(QWidget* parent, QVBoxLayout* layout) {
  const QString edit_tip = QStringLiteral("編集画面がまだ完成していないのでテキストエディタで編集");
  QGroupBox* boards =
      Frame(parent, QStringLiteral("Frame_bbs_status"), QStringLiteral("掲示板設定"));
  combo_bbs_ = Named(new QComboBox(boards), QStringLiteral("Combo_bbs"),
                     QStringLiteral("取得掲示板を指定します"));
  auto* edit_board =
      Button(boards, QStringLiteral("Command_bbs_status(0)"), QStringLiteral("編集(&S)"), edit_tip);
  auto* open_board = Button(boards, QStringLiteral("Command_OpenBBS"), QStringLiteral("掲示板表示"),
                            QStringLiteral("ブラウザで掲示板のトップページを表示"));
  QFont small = open_board->font();
  // The board-open button gets a font at 85% of its normal point size. It is stretched vertically
  // so that it spans both rows of the frame.
  small.setPointSizeF(small.pointSizeF() * 0.85);
  open_board->setFont(small);
  open_board->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  connect(edit_board, &QPushButton::clicked, this, &FormMain::Command_bbs_status_Click);
  connect(open_board, &QPushButton::clicked, this, &FormMain::Command_OpenBBS_Click);
  auto* board_grid = new QGridLayout(boards);
  board_grid->addWidget(combo_bbs_, 0, 0);
  board_grid->addWidget(edit_board, 1, 0, Qt::AlignLeft);
  board_grid->addWidget(open_board, 0, 1, 2, 1);
  board_grid->setColumnStretch(0, 1);

  QGroupBox* outputs =
      Frame(parent, QStringLiteral("Frame_out_html"), QStringLiteral("出力タイプ設定"));
  combo_out_ = Named(new QComboBox(outputs), QStringLiteral("Combo_out"),
                     QStringLiteral("出力タイプを指定します"));
  auto* edit_output =
      Button(outputs, QStringLiteral("Command_out_html(0)"), QStringLiteral("編集(&S)"), edit_tip);
  connect(edit_output, &QPushButton::clicked, this, &FormMain::Command_out_html_Click);
  auto* output_column = new QVBoxLayout(outputs);
  output_column->addWidget(combo_out_);
  output_column->addWidget(edit_output, 0, Qt::AlignLeft);

  for (QComboBox* combo : {combo_bbs_, combo_out_}) {
    // Both combos are sized for 14 characters rather than their longest line, so a long definition
    // name never widens the window.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(14);
  }
  auto* row = new QHBoxLayout;
  // The board frame and the output frame share the row 5 to 4.
  row->addWidget(boards, 5);
  row->addWidget(outputs, 4);
  layout->addLayout(row);
}

void FormMain::BuildOutFileFrame(QWidget* parent, QVBoxLayout* layout) {
  QGroupBox* frame =
      Frame(parent, QStringLiteral("Frame_OutFile"), QStringLiteral("出力ファイルの設定"));
  text_out_ = TextBox(frame, QStringLiteral("Text_out"), QStringLiteral("/"),
                      QStringLiteral("出力ファイルを指定してください"), 36);
  auto* file_label =
      Named(new QLabel(QStringLiteral("ファイル名"), frame), QStringLiteral("Label2"));
  file_label->setBuddy(text_out_);
  auto* browse = Button(frame, QStringLiteral("Command_OutFile"), QStringLiteral("参照(&3)"));
  connect(browse, &QPushButton::clicked, this, &FormMain::Command_OutFile_Click);

  check_topic_to_filename_ = Named(
      new QCheckBox(QStringLiteral("トピック名をファイル名にする"), frame),
      QStringLiteral("Check_TopicToFilename"), QStringLiteral("トピック名をファイル名にします"));
  check_create_title_index_ =
      Named(new QCheckBox(QStringLiteral("題名のインデックスを作成"), frame),
            QStringLiteral("Check_CreateTitleIndex"),
            QStringLiteral("各発言の題名からインデックスファイルを作成します"));
  check_nooutblank_ = Named(new QCheckBox(QStringLiteral("取得不可の発言は出力しない"), frame),
                            QStringLiteral("Check_nooutblank"),
                            QStringLiteral("削除などの理由で取得できなかった発言は出力しません"));
  check_devide_ = Named(
      new QCheckBox(QStringLiteral("出力ファイルを分割"), frame), QStringLiteral("Check_devide"),
      QStringLiteral(
          "指定された条件でファイルを分割します（ファイル名に連番等の情報を自動で付加します）"));

  // The button ids 0, 1 and 2 become devidekind in ReadForm, in the caption order given here.
  option_devidekind_ = OptionGroup(
      this, QStringLiteral("Option_devidekind"),
      {{QStringLiteral("件数"), QStringLiteral("取得件数で分割します")},
       {QStringLiteral("日付"), QStringLiteral("日付を元に分割します")},
       {QStringLiteral("サイズ"), QStringLiteral("出力ファイルサイズを元に分割します")}},
      frame);
  text_devidecnt_ = TextBox(frame, QStringLiteral("Text_devidecnt"), QStringLiteral("1000"),
                            QStringLiteral("分割するメッセージ数"), 6);
  text_devidefilesize_ =
      TextBox(frame, QStringLiteral("Text_devidefilesize"), QStringLiteral("1000"), {}, 6);
  for (QLineEdit* box : {text_devidecnt_, text_devidefilesize_}) {
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(box->minimumWidth());
  }
  // The combo has three items, indices 0 to 2. ShowFields clamps devidedatekind to that range.
  combo_devidedatekind_ = Named(new QComboBox(frame), QStringLiteral("Combo_devidedatekind"));
  combo_devidedatekind_->addItems(
      {QStringLiteral("日別"), QStringLiteral("週別"), QStringLiteral("月別")});

  // The bracket that joins the three split kinds to the split check box.
  auto* bracket = Named(new QFrame(frame), QStringLiteral("Line1"));
  bracket->setFrameShape(QFrame::VLine);
  bracket->setFrameShadow(QFrame::Plain);
  bracket->setStyleSheet(QStringLiteral("color: gray"));

  auto* kinds = new QGridLayout;
  kinds->addWidget(option_devidekind_->button(0), 0, 0);
  auto* count_row = new QHBoxLayout;
  count_row->addWidget(text_devidecnt_);
  count_row->addWidget(
      Named(new QLabel(QStringLiteral("件ごと"), frame), QStringLiteral("Label3")));
  count_row->addStretch();
  kinds->addLayout(count_row, 0, 1);
  kinds->addWidget(option_devidekind_->button(1), 1, 0);
  kinds->addWidget(combo_devidedatekind_, 1, 1, Qt::AlignLeft);
  kinds->addWidget(option_devidekind_->button(2), 2, 0);
  auto* size_row = new QHBoxLayout;
  size_row->addWidget(text_devidefilesize_);
  size_row->addWidget(Named(new QLabel(QStringLiteral("KB"), frame), QStringLiteral("Label4")));
  size_row->addStretch();
  kinds->addLayout(size_row, 2, 1);

  auto* grid = new QGridLayout(frame);
  auto* file_row = new QHBoxLayout;
  file_row->addWidget(file_label);
  file_row->addWidget(text_out_, 1);
  file_row->addWidget(browse);
  grid->addLayout(file_row, 0, 0, 1, 4);
  grid->addWidget(check_topic_to_filename_, 1, 0);
  grid->addWidget(check_create_title_index_, 2, 0);
  grid->addWidget(check_nooutblank_, 3, 0);
  grid->addWidget(check_devide_, 1, 1, Qt::AlignTop);
  // The bracket spans rows 1 to 3, next to the three kind rows placed in column 3.
  grid->addWidget(bracket, 1, 2, 3, 1);
  grid->addLayout(kinds, 1, 3, 3, 1);
  grid->setColumnStretch(3, 1);
  layout->addWidget(frame);
}

void FormMain::BuildErrorAndNetworkFrames(QWidget* parent, QVBoxLayout* layout) {
  QGroupBox* errors =
      Frame(parent, QStringLiteral("Frame_Error"), QStringLiteral("受信データエラー検知時の動作"));
  // The third option becomes the hidden button below. A saved error value of 2 checks it, and then
  // neither visible option shows as checked.
  option_error_ = OptionGroup(
      this, QStringLiteral("Option_Error"),
      {{QStringLiteral("確認ダイアログ表示"),
        QStringLiteral("受信したデータがおかしい時に処理継続を確認するダイアログを表示します")},
       {QStringLiteral("エラーを無視"),
        QStringLiteral("エラーは無視します（Yahooの時はこちらがオススメ）")},
       {QStringLiteral("受信再試行"), {}}},
      errors);
  check_error_log_ = Named(new QCheckBox(QStringLiteral("エラーログを取る"), errors),
                           QStringLiteral("Check_Error_Log"));
  auto* log_view = Button(errors, QStringLiteral("Command_Error_LogView"), QStringLiteral("ログ"));
  // Only the first two options go into the visible row.
  auto* error_row = new QHBoxLayout(errors);
  error_row->addWidget(option_error_->button(0));
  error_row->addWidget(option_error_->button(1));
  error_row->addStretch();
  // Kept for their values only: never shown.
  for (QWidget* hidden :
       std::initializer_list<QWidget*>{option_error_->button(2), check_error_log_, log_view}) {
    hidden->setEnabled(false);
    hidden->hide();
  }
  layout->addWidget(errors);

  QGroupBox* network =
      Frame(parent, QStringLiteral("Frame_Network"), QStringLiteral("ネットワーク設定"));
  // This placeholder text is replaced by UpdateNetworkLabel from the form's proxy and retry
  // values.
  label_network_ = Named(new QLabel(QStringLiteral("設定値表示ラベル"), network),
                         QStringLiteral("Label_Network"));
  auto* settings = Button(network, QStringLiteral("Command_Network"), QStringLiteral("設定(&4)"));
  connect(settings, &QPushButton::clicked, this, &FormMain::Command_Network_Click);
  auto* network_row = new QHBoxLayout(network);
  network_row->addWidget(label_network_);
  network_row->addStretch();
  network_row->addWidget(settings);
  layout->addWidget(network);
}

void FormMain::BuildHiddenNetworkFrames(QWidget* parent) {
  // The network settings live here, edited only through the network window.
  QGroupBox* retry = Frame(parent, QStringLiteral("Frame_Retry"), QStringLiteral("リトライ設定"));
  text_timeout_ = TextBox(retry, QStringLiteral("Text_Timeout"), QStringLiteral("15"), {}, 4);
  text_retry_ = TextBox(retry, QStringLiteral("Text_Retry"), QStringLiteral("100"), {}, 4);
  // These captions and the fields above stay in a frame that is hidden and never laid out.
  // ReadForm and ShowFields still read and write the fields.
  for (const char* caption : {"タイムアウト（秒）", "1～300", "リトライ回数", "0～1000"})
    new QLabel(QString::fromUtf8(caption), retry);
  retry->hide();

  QGroupBox* proxy =
      Frame(parent, QStringLiteral("Frame_Proxy"), QStringLiteral("プロキシサーバの設定"));
  option_proxy_ = OptionGroup(this, QStringLiteral("Option_Proxy"),
                              {{ToQString(kProxyCaptions[0]), {}},
                               {ToQString(kProxyCaptions[1]), {}},
                               {ToQString(kProxyCaptions[2]), {}}},
                              proxy);
  // Option 0 is checked until ShowFields applies the loaded setting.
  option_proxy_->button(0)->setChecked(true);
  text_proxy_address_ = TextBox(proxy, QStringLiteral("Text_Proxy_address"), {}, {}, 15);
  text_proxy_port_ =
      TextBox(proxy, QStringLiteral("Text_Proxy_port"), QStringLiteral("8080"), {}, 5);
  for (const char* caption : {"IP", "ポート"}) new QLabel(QString::fromUtf8(caption), proxy);
  proxy->hide();
}

void FormMain::BuildBottomRow(QWidget* parent, QVBoxLayout* layout) {
  // Each call creates a new sunken horizontal line. The two separators frame the button row.
  auto separator = [parent](const QString& name) {
    auto* line = Named(new QFrame(parent), name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
  };
  check_read_ = Named(
      new QCheckBox(QStringLiteral("読みながら"), parent), QStringLiteral("Check_Read"),
      QStringLiteral("あらかじめ出力ファイルをブラウザで開きます（ブラウザの更新ボタンでダウンロ"
                     "ードを完了したところまでのメッセージが読めます）"));
  command_run_ =
      Button(parent, QStringLiteral("Command_Run"), QStringLiteral("ダウンロード＆出力(&H)"),
             QStringLiteral("データを取得し指定された形式でファイルに出力します"));
  // Marks the run button as the default. keyPressEvent also clicks it on Return or Enter.
  command_run_->setDefault(true);
  auto* view = Button(parent, QStringLiteral("Command_View"), QStringLiteral("表示(&V)"),
                      QStringLiteral("出力したファイルを表示します"));
  command_cancel_ = Button(parent, QStringLiteral("Command_Cancel"), QStringLiteral("中断(&C)"),
                           QStringLiteral("処理を中断します"));
  auto* exit = Button(parent, QStringLiteral("Command_Exit"), QStringLiteral("終了(&E)"),
                      QStringLiteral("アプリケーションを終了します"));
  connect(command_run_, &QPushButton::clicked, this, &FormMain::Command_Run_Click);
  connect(view, &QPushButton::clicked, this, &FormMain::Command_View_Click);
  connect(command_cancel_, &QPushButton::clicked, this, &FormMain::Command_Cancel_Click);
  connect(exit, &QPushButton::clicked, this, &FormMain::Command_Exit_Click);

  label_status_ =
      Named(new QLabel(QStringLiteral("status"), parent), QStringLiteral("Label_status"));
  // Plain-text format keeps a status containing markup-like text from being rendered as rich text.
  label_status_->setTextFormat(Qt::PlainText);
  label_status_->setMinimumWidth(1);  // a long status never widens the window

  layout->addWidget(separator(QStringLiteral("Line2(0)")));
  auto* row = new QHBoxLayout;
  row->addWidget(check_read_);
  row->addStretch();
  row->addWidget(command_run_);
  row->addWidget(view);
  row->addWidget(command_cancel_);
  row->addWidget(exit);
  layout->addLayout(row);
  layout->addWidget(separator(QStringLiteral("Line2(2)")));
  layout->addWidget(label_status_);
}

void FormMain::BuildMenus() {
  // The menus are added to the menu bar. EnableControls disables their top-level actions together
  // with the controls while a run is in progress.
  auto add_menu = [this](const QString& name, const QString& title) {
    QMenu* menu = menuBar()->addMenu(title);
    menu->setObjectName(name);
    return menu;
  };
  auto add_item = [this](QMenu* menu, const QString& name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
  };
  QMenu* record = add_menu(QStringLiteral("menu_record"), QStringLiteral("履歴(&R)"));
  connect(add_item(record, QStringLiteral("menu_record_download"),
                   QStringLiteral("ダウンロード履歴(&D)")),
          &QAction::triggered, this, &FormMain::Command_Record_Click);
  QMenu* check = add_menu(QStringLiteral("menu_check"), QStringLiteral("最新ﾊﾞｰｼﾞｮﾝﾁｪｯｸ(&C)"));
  connect(
      add_item(check, QStringLiteral("manu_check_bbs"), QStringLiteral("掲示板設定ﾌｧｲﾙﾁｪｯｸ(&B)")),
      &QAction::triggered, this, &FormMain::manu_check_bbs_Click);
  connect(add_item(check, QStringLiteral("menu_check_out"), QStringLiteral("出力設定ﾌｧｲﾙﾁｪｯｸ(&U)")),
          &QAction::triggered, this, &FormMain::menu_check_out_Click);
  connect(add_item(check, QStringLiteral("menu_check_multi"), QStringLiteral("両方ﾁｪｯｸ(&M)")),
          &QAction::triggered, this, &FormMain::menu_check_multi_Click);
  QMenu* network = add_menu(QStringLiteral("menu_network"), QStringLiteral("ﾈｯﾄﾜｰｸ設定(&N)"));
  connect(add_item(network, QStringLiteral("menu_network_open"), QStringLiteral("設定画面(&P)")),
          &QAction::triggered, this, &FormMain::Command_Network_Click);
  QMenu* help = add_menu(QStringLiteral("menu_help"), QStringLiteral("ﾍﾙﾌﾟ(&H)"));
  connect(add_item(help, QStringLiteral("menu_help_version"), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)")),
          &QAction::triggered, this, &FormMain::menu_help_version_Click);
  connect(add_item(help, QStringLiteral("menu_help_website"), QStringLiteral("ｻﾎﾟｰﾄﾍﾟｰｼﾞ(&W)")),
          &QAction::triggered, this, &FormMain::menu_help_website_Click);
}

void FormMain::LoadSettings() {
  // A run that never reached its ending is brought to its last complete message first.
  RecoverInterruptedRun(paths_, dialogs_, clock_);
  // The namespace qualifier selects the free loader rather than this member of the same name.
  LoadedSettings loaded = threadminder::LoadSettings(paths_, dialogs_, pump_);
  setWindowTitle(ToQString(MainWindowCaption()));
  label_status_->clear();
  ShowFields(loaded.settings);
  boards_ = std::move(loaded.boards);
  outputs_ = std::move(loaded.outputs);
  FillDefinitionCombos();
  // The history is cleared first, so loading it again never appends to entries already held.
  history_.Clear();
  history_.LoadHistory(paths_.history_path, dialogs_, clock_);
  watch_.Load(WatchPath());
  follow_minutes_ = WatchList::LoadInterval(WatchIniPath());
  // An empty follow list leaves the timer stopped.
  RestartFollowTimer();
  // The window is fitted to its contents once they are filled, and that size becomes the minimum.
  adjustSize();
  setMinimumSize(size());
  UpdateNetworkLabel();
}

// The file name is appended directly to app_dir, with no separator added.
std::u16string FormMain::WatchPath() const { return paths_.app_dir + u"watch.dat"; }
std::u16string FormMain::WatchIniPath() const { return paths_.app_dir + u"watch.ini"; }

void FormMain::RestartFollowTimer() {
  // With nothing followed there is nothing to refresh, so the timer is stopped rather than left
  // firing.
  if (watch_.Empty()) {
    follow_timer_->stop();
    return;
  }
  // The interval is in minutes, so 30 gives 1,800,000 ms. start() also restarts the countdown of a
  // running timer.
  follow_timer_->start(follow_minutes_ * 60 * 1000);
}

bool FormMain::FollowTimerActive() const { return follow_timer_->isActive(); }

void FormMain::RefreshFollowedNow() {
  // Never over a run, an update check or an open window; the next tick tries again.
  if (running_ || QApplication::activeModalWidget() != nullptr) return;
  std::vector<std::u16string> keys;
  // Keys are gathered in sorted history order, so topics are refreshed in that order.
  for (std::size_t index : history_.SortedOrder(clock_))
    if (watch_.IsFollowed(history_, index)) keys.push_back(WatchList::Key(history_, index));
  if (keys.empty()) return;
  std::vector<RefreshedTopic> topics;
  {
    // No per-pump copying of run_form_ to the fields, so the form doesn't show each topic in turn.
    // The fields are restored once, below.
    const RunModeScope running(*this, false);
    label_status_->setText(QStringLiteral("自動巡回中"));
    QuietDialogs quiet;
    // The run host gets its own QuietDialogs in place of dialogs_. The settings save below still
    // reports failures through dialogs_.
    RunHost host{quiet, pump_, clock_, shell_, fetcher_, {}, {}};
    host.ask_completion = false;
    host.append_answer = true;
    topics = RefreshFollowedTopics(keys, run_form_, history_,
                                   AppLocation{paths_.app_dir, paths_.history_path}, boards_,
                                   outputs_, host);
    // The main settings come back (each run saved its own topic), moved on where they name a
    // refreshed topic.
    ShowFields(run_form_);
    // Saved here as well as at close, so the moved-on settings survive even if the program never
    // closes normally.
    SaveSettingsReported(paths_.settings_path, run_form_, dialogs_);
  }
  // Completed adds to updated and to messages, UpToDate adds to nothing, and any other outcome
  // counts as stopped. For example, Completed with 5 messages, UpToDate and one other outcome give
  // 1, 5 and 1.
  long long updated = 0, messages = 0, stopped = 0;
  for (const RefreshedTopic& topic : topics) {
    if (topic.outcome == RefreshedTopic::Outcome::Completed) {
      ++updated;
      messages += topic.messages;
    } else if (topic.outcome != RefreshedTopic::Outcome::UpToDate) {
      ++stopped;
    }
  }
  label_status_->setText(QStringLiteral("自動巡回: %1件更新（新着%2件）、%3件中断")
                             .arg(updated)
                             .arg(messages)
                             .arg(stopped));
  // A close requested during the refresh was deferred by closeEvent and happens now.
  if (close_after_run_) close();
}

void FormMain::SaveSettings() {
  // The guard makes the save happen at most once, however many close events arrive.
  if (saved_) return;
  saved_ = true;
  // A save that fails is reported: a silent one would make the next start forget the topic.
  SaveHistoryReported(history_, paths_.history_path, dialogs_);
  SaveSettingsReported(paths_.settings_path, ReadForm(), dialogs_);
}

void FormMain::FillDefinitionCombos() {
  FillCombo(combo_bbs_, boards_);
  FillCombo(combo_out_, outputs_);
}

void FormMain::SelectDefinitions(int board_index, int output_index) {
  // A negative or out-of-range index leaves that combo's selection unchanged.
  if (board_index >= 0 && board_index < combo_bbs_->count())
    combo_bbs_->setCurrentIndex(board_index);
  if (output_index >= 0 && output_index < combo_out_->count())
    combo_out_->setCurrentIndex(output_index);
}

MainSettings FormMain::ReadForm() const {
  MainSettings s;
  s.url1 = Text(text_url1_);
  s.url2 = Text(text_url2_);
  s.from = Text(text_from_);
  s.to = Text(text_to_);
  s.ip = Text(text_proxy_address_);
  s.port = Text(text_proxy_port_);
  s.timeout = Text(text_timeout_);
  s.retry = Text(text_retry_);
  s.outfile = Text(text_out_);
  // checkedId gives -1 when no option is checked, for example after SelectOption got an index
  // outside the group.
  s.proxy = option_proxy_->checkedId();
  s.error = option_error_->checkedId();
  s.log = check_error_log_->isChecked();
  s.read = check_read_->isChecked();
  s.maxmsg = check_max_msg_->isChecked();
  s.topictofilename = check_topic_to_filename_->isChecked();
  s.devide = check_devide_->isChecked();
  s.devidecnt = Text(text_devidecnt_);
  s.devidekind = option_devidekind_->checkedId();
  s.devidedatekind = combo_devidedatekind_->currentIndex();
  s.devidefilesize = Text(text_devidefilesize_);
  s.createtitleindex = check_create_title_index_->isChecked();
  s.nooutblank = check_nooutblank_->isChecked();
  // With no valid selection, board and output stay default-constructed, so bbs_file and out_file
  // are empty.
  const int board = combo_bbs_->currentIndex();
  if (board >= 0 && board < static_cast<int>(boards_.entries.size()))
    s.board = boards_.entries[board];
  const int output = combo_out_->currentIndex();
  if (output >= 0 && output < static_cast<int>(outputs_.entries.size()))
    s.output = outputs_.entries[output];
  s.bbs_file = s.board.file;
  s.out_file = s.output.file;
  // The status line travels with the settings, so a run's status can be read and shown again
  // through run_form_.
  s.status = FromQString(label_status_->text());
  return s;
}

void FormMain::ShowFields(const MainSettings& s) {
  SetText(text_url1_, s.url1);
  SetText(text_url2_, s.url2);
  SetText(text_from_, s.from);
  SetText(text_to_, s.to);
  SetText(text_proxy_address_, s.ip);
  SetText(text_proxy_port_, s.port);
  SetText(text_timeout_, s.timeout);
  SetText(text_retry_, s.retry);
  SetText(text_out_, s.outfile);
  SelectOption(option_proxy_, s.proxy);
  SelectOption(option_error_, s.error);
  check_error_log_->setChecked(s.log);
  check_read_->setChecked(s.read);
  check_max_msg_->setChecked(s.maxmsg);
  check_topic_to_filename_->setChecked(s.topictofilename);
  check_devide_->setChecked(s.devide);
  SetText(text_devidecnt_, s.devidecnt);
  SelectOption(option_devidekind_, s.devidekind);
  // Any value outside 0 to 2 falls back to the first item of the combo.
  combo_devidedatekind_->setCurrentIndex(
      s.devidedatekind >= 0 && s.devidedatekind <= 2 ? s.devidedatekind : 0);
  SetText(text_devidefilesize_, s.devidefilesize);
  check_create_title_index_->setChecked(s.createtitleindex);
  check_nooutblank_->setChecked(s.nooutblank);
  // setChecked doesn't emit toggled when the state is unchanged, so the Text_to state is set
  // explicitly.
  SyncToField();
}

// Text_to is editable only while idle and while the maximum-message box is unchecked.
void FormMain::SyncToField() { text_to_->setEnabled(!check_max_msg_->isChecked() && !running_); }

// A kind of "AllControl" matches every child widget. Any other kind is compared with the class
// name, for example "QPushButton". Child windows such as open dialogs are skipped.
void EnableControls(QWidget* window, const QString& kind, bool enabled) {
  const bool all = kind == QStringLiteral("AllControl");
  auto* main_window = qobject_cast<QMainWindow*>(window);
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (control->isWindow()) continue;
    // The central widget is only a container: disabling it would take Cancel along.
    if (main_window != nullptr && control == main_window->centralWidget()) continue;
    if (all || QString::fromLatin1(control->metaObject()->className()) == kind)
      control->setEnabled(enabled);
  }
  // Menu-bar actions are switched only for "AllControl"; they aren't widgets, so findChildren
  // doesn't reach them.
  if (all && main_window != nullptr) {
    for (QAction* action : main_window->menuBar()->actions()) action->setEnabled(enabled);
  }
}

void FormMain::SetRunMode(bool running) {
  running_ = running;
  if (running) {
    // The flag is cleared before anything else, so the run starts uncancelled.
    pump_.SetCancel(false);
    EnableControls(this, QStringLiteral("AllControl"), false);
    // Everything was just disabled; Cancel and the status label are switched back on, so the run
    // can be stopped and its progress read.
    command_cancel_->setEnabled(true);
    label_status_->setEnabled(true);
    command_cancel_->setFocus();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return;
  }
  // The override cursor is restored only if one was set. CheckUpdates' chooser callback restores
  // it and sets it again, which keeps the stack balanced.
  if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  EnableControls(this, QStringLiteral("AllControl"), true);
  command_cancel_->setEnabled(false);
  // Enabling all controls also enabled Text_to, so its own rule is applied again afterwards.
  SyncToField();
  // The idle window keeps the pump cancelled. check_new_messages clears the flag only around its
  // one request.
  pump_.SetCancel(true);
}

void FormMain::ShowRunFields() {
  ShowFields(run_form_);
  // The label is set only when the text differs, so repeated pumps don't repaint an unchanged
  // status.
  const QString status = ToQString(run_form_.status);
  if (label_status_->text() != status) label_status_->setText(status);
}

void FormMain::ShowResult() {
  // Called through the run host when the output should be shown. The qualified name selects the
  // free function, not this window's member.
  threadminder::Command_View_Click(run_form_, dialogs_, pump_, shell_);
  ShowRunFields();
}

FormMain::RunModeScope::RunModeScope(FormMain& window, bool show_run_fields)
    : window_(window), show_run_fields_(show_run_fields) {
  // Run mode comes first, and then the form is read. Disabling the controls doesn't change their
  // values, so the snapshot still matches what the user entered.
  window_.SetRunMode(true);
  window_.run_form_ = window_.ReadForm();
  // While the scope lives, each pump copies run_form_ back into the widgets, so the user sees the
  // settings the run moves on.
  if (show_run_fields_) window_.pump_.on_pump = [this] { window_.ShowRunFields(); };
}

FormMain::RunModeScope::~RunModeScope() {
  // The hook captures this scope and is cleared before the scope ends. The widgets get a last copy
  // of run_form_ before the window leaves run mode on every exit from the block.
  window_.pump_.on_pump = nullptr;
  if (show_run_fields_) window_.ShowRunFields();
  window_.SetRunMode(false);
}

void FormMain::Command_Run_Click() {
  // A second click during a run is ignored.
  if (running_) return;
  {
    const RunModeScope running(*this, true);
    RunHost host{dialogs_, pump_, clock_, shell_, fetcher_, [this] { ShowResult(); }, {}};
    // The scope ends at the closing brace, before close() is called. closeEvent then sees running_
    // false and saves the settings instead of deferring again.
    HarvestRun(run_form_, history_, AppLocation{paths_.app_dir, paths_.history_path}, host);
  }
  if (close_after_run_) close();
}

void FormMain::CheckUpdates(UpdateKinds kinds) {
  if (running_) return;
  // Definition files are not replaced under a run of tmind that is reading them.
  HomeLock lock(paths_.app_dir);
  if (!lock.held()) {
    ReportHomeLockRefusal(dialogs_, lock);
    return;
  }
  {
    const RunModeScope running(*this, true);
    UpdateContext context{run_form_, update_dir, paths_.app_dir, dialogs_, pump_, fetcher_};
    const UpdateCheckResult result =
        CheckForUpdates(update_list_, kinds, context, [this](UpdateList& list) {
          // The user chooses with the normal pointer; the downloads show the busy one again.
          QApplication::restoreOverrideCursor();
          ChooseUpdates(list, dialogs_, this);
          QApplication::setOverrideCursor(Qt::WaitCursor);
        });
    // The lists are reread only when something was fetched. Otherwise the combos keep their
    // current selection.
    if (result.fetched) {
      // The lists reselect what tmind.ini holds, as at start.
      if (ChecksBoards(kinds)) {
        boards_ = FillBoardList(paths_.app_dir, paths_.settings_path);
        FillCombo(combo_bbs_, boards_);
      }
      if (ChecksOutputs(kinds)) {
        outputs_ = FillOutputList(paths_.app_dir, paths_.settings_path);
        FillCombo(combo_out_, outputs_);
      }
    }
  }
  if (close_after_run_) close();
}

void FormMain::Command_Cancel_Click() {
  // Only the flag is set; the run notices it at its next pump. The button is disabled so that it
  // can't be pressed again.
  command_cancel_->setEnabled(false);
  pump_.SetCancel(true);
}

void FormMain::Command_Exit_Click() {
  // Cancelling first means a run in progress ends. closeEvent then defers the close until the run
  // has returned.
  pump_.SetCancel(true);
  close();
}

void FormMain::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The run ends as a cancelled run (footer, history) and the window closes after it.
    close_after_run_ = true;
    Command_Cancel_Click();
    event->ignore();
    return;
  }
  SaveSettings();
  event->accept();
}

void FormMain::keyPressEvent(QKeyEvent* event) {
  // Both keys are consumed even when the target button is disabled, so they never reach the base
  // class.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (command_run_->isEnabled()) command_run_->click();
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Cancel)) {
    if (command_cancel_->isEnabled()) command_cancel_->click();
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void FormMain::Command_Record_Click() {
  if (history_.empty()) {
    dialogs_.ShowMessage(kAppName, DialogIcon::Warning, kEmptyHistory);
    return;
  }
  // Sorting first gives the dialog the same order as the main window. Its indices refer to that
  // order.
  history_.SortHistory(clock_);
  if (open_history) open_history();
}

void FormMain::SetHistoryEntry(const HistoryEntry& entry) {
  // An entry whose definition file is gone leaves the selection the user sees.
  DefinitionList<BoardListEntry> boards = boards_;
  boards.selected = combo_bbs_->currentIndex();
  DefinitionList<OutputListEntry> outputs = outputs_;
  outputs.selected = combo_out_->currentIndex();
  const HistorySetResult set = SetHistoryToMain(entry, ReadForm(), boards, outputs);
  ShowFields(set.settings);
  SelectDefinitions(set.board_selected, set.output_selected);
}

void FormMain::Command_Network_Click() {
  NetworkValues values;
  // The network dialog edits copies of the three proxy options and four text fields. They are
  // written back only when it is accepted.
  for (int i = 0; i < 3; ++i) values.proxy[i] = option_proxy_->button(i)->isChecked();
  values.address = text_proxy_address_->text();
  values.port = text_proxy_port_->text();
  values.timeout = text_timeout_->text();
  values.retry = text_retry_->text();
  FormNetwork window(values, dialogs_, this);
  if (window.exec() == QDialog::Accepted) {
    const NetworkValues edited = window.Values();
    for (int i = 0; i < 3; ++i) option_proxy_->button(i)->setChecked(edited.proxy[i]);
    text_proxy_address_->setText(edited.address);
    text_proxy_port_->setText(edited.port);
    text_timeout_->setText(edited.timeout);
    text_retry_->setText(edited.retry);
  }
  // The label is refreshed in either case, from the fields as they now stand.
  UpdateNetworkLabel();
}

void FormMain::UpdateNetworkLabel() {
  label_network_->setText(ToQString(NetworkLabel(ReadForm())));
}

void FormMain::Command_View_Click() {
  MainSettings form = ReadForm();
  threadminder::Command_View_Click(form, dialogs_, pump_, shell_);
  // The form is passed by reference, so a changed output name comes back to Text_out.
  SetText(text_out_, form.outfile);  // the viewer may have added the extension
}

void FormMain::Command_OutFile_Click() {
  const MainSettings form = ReadForm();
  const QString outfile = ToQString(form.outfile);
  // With topic-to-filename on, the name comes from the topic, so only a folder is chosen.
  // Otherwise a file is chosen.
  if (!check_topic_to_filename_->isChecked()) {
    const QString mark = ToQString(form.output.mark);
    // Each label already shows its pattern; the pattern Qt filters by follows in parentheses.
    const QStringList filters = {
        ToQString(OutputTypeFilterLabel(form.output.mark)) + QStringLiteral(" (*.%1)").arg(mark),
        ToQString(kAllFilesFilter) + QStringLiteral(" (*)")};
    if (auto chosen =
            choosers_.ChooseFile(this, ToQString(kChooseFileTitle), FolderOf(outfile), filters))
      text_out_->setText(ToQString(ChosenFileText(FromQString(*chosen))));
    return;
  }
  const QString start = ToQString(FolderBrowserStart(form.outfile));
  if (auto chosen = choosers_.ChooseFolder(this, ToQString(kChooseFolderTitle), start))
    text_out_->setText(ToQString(ChosenFolderText(FromQString(*chosen))));
}

void FormMain::Command_OpenUrl_Click() {
  shell_.Open(FirstMessageUrl(Text(text_url1_), Text(text_from_), Text(text_url2_)));
}

void FormMain::Command_OpenBBS_Click() {
  const int index = combo_bbs_->currentIndex();
  // An empty selection, an index past the entries or a board URL that isn't a web address all give
  // the same error.
  if (index < 0 || index >= static_cast<int>(boards_.entries.size()) ||
      !IsWebAddress(boards_.entries[index].url)) {
    dialogs_.ShowMessage(kAppName, DialogIcon::Error, kBoardNotSelected);
    return;
  }
  shell_.Open(boards_.entries[index].url);
}

void FormMain::Command_bbs_status_Click() {
  // The notice is always shown first. The editor opens only when the selected board names a file,
  // taken relative to app_dir.
  dialogs_.ShowMessage(kAppName, DialogIcon::Warning, kEditDefinitionNotice);
  const int index = combo_bbs_->currentIndex();
  if (index >= 0 && index < static_cast<int>(boards_.entries.size()) &&
      !boards_.entries[index].file.empty())
    shell_.OpenInEditor(paths_.app_dir + boards_.entries[index].file);
}

void FormMain::Command_out_html_Click() {
  // The same steps as for boards, applied to the selected output definition.
  dialogs_.ShowMessage(kAppName, DialogIcon::Warning, kEditDefinitionNotice);
  const int index = combo_out_->currentIndex();
  if (index >= 0 && index < static_cast<int>(outputs_.entries.size()) &&
      !outputs_.entries[index].file.empty())
    shell_.OpenInEditor(paths_.app_dir + outputs_.entries[index].file);
}

void FormMain::menu_help_version_Click() {
  // The version text gets the current year from clock_.
  const std::u16string text = VersionText(system_facts(), clock_.Now().year);
  dialogs_.Beep();
  dialogs_.ShowMessage(kVersionTitle, DialogIcon::Information, text);
}

void FormMain::menu_help_website_Click() { shell_.Open(SiteUrl()); }

void FormMain::AcceptDrop(const QMimeData& data) {
  if (running_) return;
  QString text;
  // Text is preferred over URLs, and of several URLs only the first is used.
  if (data.hasText()) {
    text = data.text();
  } else if (data.hasUrls() && !data.urls().isEmpty()) {
    text = data.urls().front().toString();
  }
  if (text.isEmpty()) return;
  const UrlDropResult result =
      AcceptDroppedUrl(FromQString(text), boards_.entries, combo_bbs_->currentIndex(), dialogs_);
  if (!result.accepted) return;
  if (result.board_index >= 0) combo_bbs_->setCurrentIndex(result.board_index);
  if (result.from) SetText(text_from_, *result.from);
  SetText(text_url1_, result.url1);
  SetText(text_url2_, result.url2);
}

void FormMain::AcceptFileDrop(const QMimeData& data) {
  // Only the first URL is used, and only when it names a local file. Other drops leave Text_out
  // unchanged.
  if (running_ || !data.hasUrls() || data.urls().isEmpty()) return;
  const QUrl first = data.urls().front();
  if (!first.isLocalFile() || first.toLocalFile().isEmpty()) return;
  text_out_->setText(first.toLocalFile());
}

void FormMain::dragEnterEvent(QDragEnterEvent* event) {
  // During a run, drags are refused at the window. A drop that still arrives is ignored by
  // AcceptDrop.
  if (!running_ && (event->mimeData()->hasText() || event->mimeData()->hasUrls()))
    event->acceptProposedAction();
}

void FormMain::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  AcceptDrop(*event->mimeData());
}

bool FormMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label_network_) {
    // The label is disabled during a run, so a double-click there does nothing then. Other events
    // pass through to the label.
    if (event->type() == QEvent::MouseButtonDblClick && label_network_->isEnabled()) {
      Command_Network_Click();
      return true;
    }
    return false;
  }
  const bool out_field = watched == text_out_;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      const QMimeData* data = drag->mimeData();
      // Text_out wants file URLs only; the URL fields take text or URLs, as the window does.
      const bool wanted = out_field ? data->hasUrls() : (data->hasText() || data->hasUrls());
      // Text_out keeps every drag to itself, so plain text dropped there never reaches the
      // window's URL drop; it just isn't taken.
      if (!running_ && (wanted || (out_field && event->type() == QEvent::DragEnter)))
        drag->acceptProposedAction();
      else
        drag->ignore();
      // Returning true keeps QLineEdit's own drag handling from running.
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // The drop is taken and routed by field. A file goes to Text_out, and anything dropped on a
      // URL field goes through AcceptDrop, which checks running_ itself.
      drop->acceptProposedAction();
      if (out_field)
        AcceptFileDrop(*drop->mimeData());
      else
        AcceptDrop(*drop->mimeData());
      return true;
    }
    default:
      return false;
  }
}

}  // namespace threadminder
