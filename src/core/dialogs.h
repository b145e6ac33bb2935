#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace threadminder {

enum class DialogIcon { Error, Information, Warning, Question };
enum class AbortRetryIgnore { Abort, Retry, Ignore };

// Every message box the core shows goes through here, with the system's own titles and texts.
// The GUI shows modal boxes, the command line prints and answers from options, tests record.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A box with one OK button.
  virtual void ShowMessage(std::u16string_view title, DialogIcon icon, std::u16string_view text) = 0;
  // Question icon, はい / いいえ; true for Yes. Callers beep first where the system does.
  virtual bool AskYesNo(std::u16string_view title, std::u16string_view text) = 0;
  // 中止 / 再試行 / 無視 with the given icon.
  virtual AbortRetryIgnore AskAbortRetryIgnore(std::u16string_view title, DialogIcon icon,
                                               std::u16string_view text) = 0;
  // One-line input box; nullopt when cancelled.
  virtual std::optional<std::u16string> AskText(std::u16string_view title,
                                                std::u16string_view prompt,
                                                std::u16string_view initial) = 0;
  virtual void Beep() = 0;
};

}  // namespace threadminder
