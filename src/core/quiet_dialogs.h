#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/dialogs.h"

namespace threadminder {

// For work nobody watches (a timed refresh, a quick check): nothing is shown, questions are
// answered No, error choices Abort, and every text is kept so the outcome can be summarised.
class QuietDialogs final : public Dialogs {
 public:
  std::vector<std::u16string> texts;

  void ShowMessage(std::u16string_view, DialogIcon, std::u16string_view text) override {
    texts.emplace_back(text);
  }
  bool AskYesNo(std::u16string_view, std::u16string_view text) override {
    texts.emplace_back(text);
    return false;
  }
  AbortRetryIgnore AskAbortRetryIgnore(std::u16string_view, DialogIcon,
                                       std::u16string_view text) override {
    texts.emplace_back(text);
    return AbortRetryIgnore::Abort;
  }
  std::optional<std::u16string> AskText(std::u16string_view, std::u16string_view,
                                        std::u16string_view) override {
    return std::nullopt;
  }
  void Beep() override {}

  // The first text, or "" when nothing was said.
  std::u16string First() const { return texts.empty() ? std::u16string() : texts.front(); }
};

}  // namespace threadminder
