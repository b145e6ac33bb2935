#pragma once

#include <QDialog>
#include <QString>
#include <array>

#include "core/dialogs.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace threadminder {

// The network settings the main window holds in its hidden controls.
struct NetworkValues {
  std::array<bool, 3> proxy{true, false, false};  // Option_Proxy(0..2)
  QString address, port, timeout, retry;
};

// Form_network: edits a copy of the main window's network settings; OK hands the copy back.
class FormNetwork final : public QDialog {
  Q_OBJECT

 public:
  FormNetwork(const NetworkValues& values, Dialogs& dialogs, QWidget* parent = nullptr);
  // The values as edited (what OK copies back).
  NetworkValues Values() const;

  void Command_Ok_Click();
  void Command_Cancel_Click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Dialogs& dialogs_;
  NetworkValues original_;
  std::array<QRadioButton*, 3> option_proxy_{};
  QLineEdit* text_proxy_address_;
  QLineEdit* text_proxy_port_;
  QLineEdit* text_timeout_;
  QLineEdit* text_retry_;
  QPushButton* command_ok_;
  QPushButton* command_cancel_;
};

}  // namespace threadminder
