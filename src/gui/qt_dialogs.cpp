/*
 * Implements the Dialogs interface with Qt message and input boxes parented to owner_. Each box is
 * prepared the same way: title, mapped icon, and plain text with CR LF turned into LF. ShowMessage
 * uses an ordinary box with one OK button. The two question methods use QuestionBox, which ignores
 * Esc and the close box, so the answer comes from a clicked button. AskText returns nullopt only
 * when the input dialog is cancelled.
 */
#include "gui/qt_dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "gui/qt_text.h"

namespace threadminder {
namespace {

// A question box that only its buttons can end.
class QuestionBox final : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  // Esc is swallowed so it cannot choose the escape button and end the box without an explicit
  // choice.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Cancel)) {
      event->accept();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
  // Ignoring the close event keeps the title bar's close box from ending the box.
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

QMessageBox::Icon ToQtIcon(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::Error:
      return QMessageBox::Critical;
    case DialogIcon::Information:
      return QMessageBox::Information;
    case DialogIcon::Warning:
      return QMessageBox::Warning;
    case DialogIcon::Question:
      return QMessageBox::Question;
  }
  // Reached only for a value outside the four cases, which then shows no icon.
  return QMessageBox::NoIcon;
}

// Messages join their lines with CR LF; Qt wants LF alone.
QString BoxText(std::u16string_view text) {
  return ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void Prepare(QMessageBox& box, std::u16string_view title, DialogIcon icon,
             std::u16string_view text) {
  box.setWindowTitle(ToQString(title));
  box.setIcon(ToQtIcon(icon));
  // Plain text keeps markup-like characters in messages from being read as rich text.
  box.setTextFormat(Qt::PlainText);
  box.setText(BoxText(text));
}

}  // namespace

void QtDialogs::ShowMessage(std::u16string_view title, DialogIcon icon, std::u16string_view text) {
  QMessageBox box(owner_);
  Prepare(box, title, icon, text);
  // This is an ordinary QMessageBox, so Esc or the close box can end it as well.
  box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.exec();
}

bool QtDialogs::AskYesNo(std::u16string_view title, std::u16string_view text) {
  QuestionBox box(owner_);
  Prepare(box, title, DialogIcon::Question, text);
  QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  box.exec();
  // Returns true only when Yes was clicked; No gives false.
  return box.clickedButton() == yes && box.clickedButton() != no;
}

AbortRetryIgnore QtDialogs::AskAbortRetryIgnore(std::u16string_view title, DialogIcon icon,
                                                std::u16string_view text) {
  QuestionBox box(owner_);
  Prepare(box, title, icon, text);
  QPushButton* abort = box.addButton(QStringLiteral("中止(&A)"), QMessageBox::RejectRole);
  QPushButton* retry = box.addButton(QStringLiteral("再試行(&R)"), QMessageBox::AcceptRole);
  QPushButton* ignore = box.addButton(QStringLiteral("無視(&I)"), QMessageBox::ActionRole);
  // Abort is the default button, and any result other than Retry or Ignore falls back to Abort.
  box.setDefaultButton(abort);
  box.exec();
  if (box.clickedButton() == retry) return AbortRetryIgnore::Retry;
  if (box.clickedButton() == ignore) return AbortRetryIgnore::Ignore;
  return AbortRetryIgnore::Abort;
}

std::optional<std::u16string> QtDialogs::AskText(std::u16string_view title,
                                                 std::u16string_view prompt,
                                                 std::u16string_view initial) {
  bool ok = false;
  const QString text = QInputDialog::getText(owner_, ToQString(title), BoxText(prompt),
                                             QLineEdit::Normal, ToQString(initial), &ok);
  // ok is false when the dialog is cancelled. OK with an empty field gives an empty string, not
  // nullopt.
  if (!ok) return std::nullopt;
  return FromQString(text);
}

void QtDialogs::Beep() { QApplication::beep(); }

}  // namespace threadminder
