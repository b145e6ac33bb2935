#pragma once

#include <QPointer>
#include <QWidget>

#include "core/dialogs.h"

namespace threadminder {

// The core's message boxes as modal QMessageBoxes owned by a window. Yes/No and
// Abort/Retry/Ignore boxes ignore Esc and the close box, so a question is never answered by
// accident.
class QtDialogs final : public Dialogs {
 public:
  explicit QtDialogs(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }

  void ShowMessage(std::u16string_view title, DialogIcon icon, std::u16string_view text) override;
  bool AskYesNo(std::u16string_view title, std::u16string_view text) override;
  AbortRetryIgnore AskAbortRetryIgnore(std::u16string_view title, DialogIcon icon,
                                       std::u16string_view text) override;
  std::optional<std::u16string> AskText(std::u16string_view title, std::u16string_view prompt,
                                        std::u16string_view initial) override;
  void Beep() override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace threadminder
