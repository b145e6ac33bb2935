// The real message boxes: Esc and the close box never answer a question; buttons do.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "gui/qt_dialogs.h"
#include "gui_fakes.h"

using namespace threadminder;
using threadminder::testing::Repeating;

namespace {

// Presses Esc and asks the box to close, checks it is still open, then clicks `caption`.
Repeating AnswerAfterEscape(const QString& caption, bool& stayed_open) {
  // stayed_open is captured by reference, so it must outlive the returned Repeating. The lambda
  // returns false until a QMessageBox is the active modal widget.
  return Repeating([&stayed_open, caption] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return false;
    QTest::keyClick(box, Qt::Key_Escape);
    box->close();
    // Processing events lets any close from Esc or close() take effect, so isVisible shows whether
    // the box really stayed open.
    QApplication::processEvents();
    stayed_open = box->isVisible();
    // Buttons match on their exact text, including the & mnemonic, so a changed caption leaves the
    // box unanswered.
    for (QAbstractButton* button : box->buttons())
      if (button->text() == caption) button->click();
    return true;
  });
}

}  // namespace

class QtDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row pairs a button caption with the boolean AskYesNo must return when that button is
  // clicked.
  void questionsIgnoreEscapeAndTheCloseBox_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("yes");
    QTest::newRow("No") << QStringLiteral("いいえ(&N)") << false;
    QTest::newRow("Yes") << QStringLiteral("はい(&Y)") << true;
  }
  void questionsIgnoreEscapeAndTheCloseBox() {
    QFETCH(QString, caption);
    QFETCH(bool, yes);
    QtDialogs dialogs;
    bool stayed_open = false;
    // answer is created before the blocking AskYesNo call, so it exists while the box is shown.
    Repeating answer = AnswerAfterEscape(caption, stayed_open);
    QCOMPARE(dialogs.AskYesNo(u"Threadminder", u"一行目\r\n二行目"), yes);
    QVERIFY(stayed_open);
  }

  void abortRetryIgnoreAnswers_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("answer");
    // The enum is compared as int so the data rows can hold it.
    QTest::newRow("abort") << QStringLiteral("中止(&A)") << int(AbortRetryIgnore::Abort);
    QTest::newRow("retry") << QStringLiteral("再試行(&R)") << int(AbortRetryIgnore::Retry);
    QTest::newRow("ignore") << QStringLiteral("無視(&I)") << int(AbortRetryIgnore::Ignore);
  }
  void abortRetryIgnoreAnswers() {
    QFETCH(QString, caption);
    QFETCH(int, answer);
    QtDialogs dialogs;
    bool stayed_open = false;
    Repeating press = AnswerAfterEscape(caption, stayed_open);
    QCOMPARE(int(dialogs.AskAbortRetryIgnore(u"エラー", DialogIcon::Error, u"<b>x</b>")), answer);
    QVERIFY(stayed_open);
  }

  // A plain message closes with Esc, and shows markup as text.
  void messageShowsPlainText() {
    QtDialogs dialogs;
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    // Text and format are read before Esc, which must close a plain message.
    Repeating close([&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return false;
      shown = box->text();
      format = box->textFormat();
      QTest::keyClick(box, Qt::Key_Escape);
      return true;
    });
    dialogs.ShowMessage(u"Threadminder", DialogIcon::Information, u"<i>a</i>\r\nb");
    // CR LF comes back as LF, and the i tags stay as literal characters because the format is
    // plain text.
    QCOMPARE(shown, QStringLiteral("<i>a</i>\nb"));
    QCOMPARE(format, Qt::PlainText);
  }
};

// QTEST_MAIN creates the application object that the modal message boxes need.
QTEST_MAIN(QtDialogsTest)
#include "qt_dialogs_test.moc"
