/*
 * Builds the modal network settings dialog from a NetworkValues copy: three exclusive proxy
 * options with address and port fields, then timeout and retry fields, then OK and Cancel. The
 * constructor keeps the given values as original_ and fills the controls from them, and Values
 * reads the controls back into a fresh NetworkValues. OK accepts at once. Cancel and Esc compare
 * Values with original_ and ask through the Dialogs interface before a change is discarded.
 */
#include "gui/network_window.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/network_label.h"
#include "core/app_info.h"
#include "gui/qt_text.h"

namespace threadminder {
namespace {

// Creates a line edit with the given object name, text and tooltip, at least wide enough for
// width_chars digits plus 16 pixels. For example, if '0' is 7 pixels wide, the 15-character
// address field gets 7 × 15 + 16 = 121 pixels.
QLineEdit* Field(QWidget* parent, const char* name, const QString& text, const QString& tip,
                 int width_chars) {
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setToolTip(tip);
  field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QLatin1Char('0')) * width_chars +
                         16);
  return field;
}

// Makes a caption label tied to its field with setBuddy, so a mnemonic in the caption would move
// focus to that field.
QLabel* Buddy(const QString& caption, QWidget* field, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setBuddy(field);
  return label;
}

}  // namespace

FormNetwork::FormNetwork(const NetworkValues& values, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), original_(values) {
  setObjectName(QStringLiteral("Form_network"));
  setWindowTitle(QStringLiteral("ネットワーク設定"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  setModal(true);

  auto* frame_proxy = new QGroupBox(QStringLiteral("プロキシサーバの設定"), this);
  frame_proxy->setObjectName(QStringLiteral("Frame_Proxy"));
  const QString proxy_tips[3] = {
      QStringLiteral(
          "レジストリ内にある既定の設定値(IEの設定値)を使ってインターネットにアクセスします"),
      QStringLiteral("プロキシサーバを使用せずに直接インターネットにアクセスします"),
      QStringLiteral("プロキシサーバを使用してインターネットにアクセスします")};
  // A button group is exclusive by default, so checking one proxy option unchecks the others. The
  // ids 0 to 2 match the indices of option_proxy_ and of NetworkValues::proxy.
  auto* proxy_group = new QButtonGroup(this);
  auto* proxy_row = new QHBoxLayout(frame_proxy);
  for (int i = 0; i < 3; ++i) {
    option_proxy_[i] = new QRadioButton(ToQString(kProxyCaptions[i]), frame_proxy);
    option_proxy_[i]->setObjectName(QStringLiteral("Option_Proxy(%1)").arg(i));
    option_proxy_[i]->setToolTip(proxy_tips[i]);
    proxy_group->addButton(option_proxy_[i], i);
    proxy_row->addWidget(option_proxy_[i]);
  }
  text_proxy_address_ = Field(frame_proxy, "Text_Proxy_address", values.address,
                              QStringLiteral("プロキシサーバのIPアドレスを設定してください"), 15);
  text_proxy_port_ = Field(frame_proxy, "Text_Proxy_port", values.port,
                           QStringLiteral("プロキシサーバのポート番号を指定してください"), 5);
  proxy_row->addSpacing(8);
  proxy_row->addWidget(Buddy(QStringLiteral("IP"), text_proxy_address_, frame_proxy));
  proxy_row->addWidget(text_proxy_address_);
  proxy_row->addWidget(Buddy(QStringLiteral("ポート"), text_proxy_port_, frame_proxy));
  proxy_row->addWidget(text_proxy_port_);

  auto* frame_retry = new QGroupBox(QStringLiteral("リトライ設定"), this);
  frame_retry->setObjectName(QStringLiteral("Frame_Retry"));
  text_timeout_ = Field(frame_retry, "Text_Timeout", values.timeout,
                        QStringLiteral("回線速度などを考慮してなるべく短めに設定してください"), 4);
  text_retry_ =
      Field(frame_retry, "Text_Retry", values.retry,
            QStringLiteral("リトライ回数を超えるとエラーメッセージを表示して処理を中断します"), 4);
  auto* retry_row = new QHBoxLayout(frame_retry);
  retry_row->addWidget(Buddy(QStringLiteral("タイムアウト（秒）"), text_timeout_, frame_retry));
  retry_row->addWidget(text_timeout_);
  retry_row->addWidget(new QLabel(QStringLiteral("1～300"), frame_retry));
  retry_row->addSpacing(16);
  retry_row->addWidget(Buddy(QStringLiteral("リトライ回数"), text_retry_, frame_retry));
  retry_row->addWidget(text_retry_);
  retry_row->addWidget(new QLabel(QStringLiteral("0～1000"), frame_retry));
  retry_row->addStretch();

  command_ok_ = new QPushButton(QStringLiteral("OK(&C)"), this);
  command_ok_->setObjectName(QStringLiteral("Command_Ok"));
  command_ok_->setToolTip(QStringLiteral("このフォームを閉じます"));
  // OK is the default button, so Enter accepts the dialog.
  command_ok_->setDefault(true);
  command_cancel_ = new QPushButton(QStringLiteral("キャンセル(&C)"), this);
  command_cancel_->setObjectName(QStringLiteral("Command_Cancel"));
  command_cancel_->setToolTip(QStringLiteral("このフォームを閉じます"));
  // With auto-default off, giving Cancel focus does not make Enter press Cancel.
  command_cancel_->setAutoDefault(false);
  connect(command_ok_, &QPushButton::clicked, this, &FormNetwork::Command_Ok_Click);
  connect(command_cancel_, &QPushButton::clicked, this, &FormNetwork::Command_Cancel_Click);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(command_ok_);
  buttons->addWidget(command_cancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame_proxy);
  layout->addWidget(frame_retry);
  layout->addLayout(buttons);
  // Fixes the dialog to its layout's size hint, in line with the fixed-size window hint, so it
  // cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Load: the option values index by index, then the four texts.
  for (int i = 0; i < 3; ++i) option_proxy_[i]->setChecked(values.proxy[i]);

  // Centres the dialog on its screen's available area. adjustSize runs first so that rect() has
  // the laid-out size. For example, with the area centred at (960, 520) and a 400 × 200 dialog,
  // the move goes to about (760, 420). Without a screen, the position is left as it is.
  if (QScreen* screen = this->screen()) {
    adjustSize();
    move(screen->availableGeometry().center() - rect().center());
  }
}

// Builds a new value from the controls' current state and leaves original_ untouched, so Cancel
// can compare the two.
NetworkValues FormNetwork::Values() const {
  NetworkValues values;
  for (int i = 0; i < 3; ++i) values.proxy[i] = option_proxy_[i]->isChecked();
  values.address = text_proxy_address_->text();
  values.port = text_proxy_port_->text();
  values.timeout = text_timeout_->text();
  values.retry = text_retry_->text();
  return values;
}

// OK accepts without comparing or asking.
void FormNetwork::Command_Ok_Click() { accept(); }

void FormNetwork::Command_Cancel_Click() {
  const NetworkValues now = Values();
  // All five members count. Any difference in the option array or in one of the four texts, even
  // whitespace, makes the edit a change.
  const bool changed = now.proxy != original_.proxy || now.port != original_.port ||
                       now.retry != original_.retry || now.timeout != original_.timeout ||
                       now.address != original_.address;
  // If there is a change and the answer is No, this returns and the dialog stays open with its
  // edits. Without a change, Cancel closes at once.
  if (changed && !dialogs_.AskYesNo(kAppName, u"変更をキャンセルしてよろしいですか？")) return;
  reject();
}

void FormNetwork::keyPressEvent(QKeyEvent* event) {
  // Esc asks like the Cancel button rather than dropping edits unasked; the close box discards.
  if (event->matches(QKeySequence::Cancel)) {
    // Accepting the event and returning stops QDialog's own Esc handling, which would reject
    // without asking.
    event->accept();
    Command_Cancel_Click();
    return;
  }
  // Other keys, Enter among them, go to QDialog's default handling.
  QDialog::keyPressEvent(event);
}

}  // namespace threadminder
