/*
 * A Dialogs double that appends a Shown record for every call, beeps included, and answers each
 * question by popping the front of that kind's queue. A test fills the queues before running the
 * code under test, then checks shown, Boxes() or beeps. Each queue is used only by its own method,
 * so answers for different kinds of question never mix, and an empty queue gives a fixed refusal
 * instead of blocking.
 */
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/dialogs.h"

namespace threadminder::testing {

// Records every box shown and answers questions from scripted queues (No / Abort / cancel when
// a queue runs dry), so no test ever blocks on a dialog.
class RecordingDialogs : public Dialogs {
 public:
  // Which method made a Shown record; Beep records carry an empty title and text and the
  // Information icon.
  enum class Kind { Message, YesNo, AbortRetryIgnore, Text, Beep };
  struct Shown {
    Kind kind;
    std::u16string title;
    DialogIcon icon;
    std::u16string text;
  };

  std::vector<Shown> shown;
  std::deque<bool> yes_no_answers;
  std::deque<AbortRetryIgnore> abort_retry_ignore_answers;
  std::deque<std::optional<std::u16string>> text_answers;

  void ShowMessage(std::u16string_view title, DialogIcon icon, std::u16string_view text) override {
    shown.push_back({Kind::Message, std::u16string(title), icon, std::u16string(text)});
  }
  bool AskYesNo(std::u16string_view title, std::u16string_view text) override {
    // AskYesNo and AskText take no icon, so their records always carry Question.
    shown.push_back({Kind::YesNo, std::u16string(title), DialogIcon::Question, std::u16string(text)});
    // An unscripted yes/no question answers No.
    if (yes_no_answers.empty()) return false;
    bool answer = yes_no_answers.front();
    yes_no_answers.pop_front();
    return answer;
  }
  AbortRetryIgnore AskAbortRetryIgnore(std::u16string_view title, DialogIcon icon,
                                       std::u16string_view text) override {
    shown.push_back({Kind::AbortRetryIgnore, std::u16string(title), icon, std::u16string(text)});
    // An unscripted abort/retry/ignore question answers Abort.
    if (abort_retry_ignore_answers.empty()) return AbortRetryIgnore::Abort;
    AbortRetryIgnore answer = abort_retry_ignore_answers.front();
    abort_retry_ignore_answers.pop_front();
    return answer;
  }
  std::optional<std::u16string> AskText(std::u16string_view title, std::u16string_view prompt,
                                        std::u16string_view) override {
    shown.push_back({Kind::Text, std::u16string(title), DialogIcon::Question, std::u16string(prompt)});
    // An unscripted text prompt answers nullopt, as a cancelled box would; the default text passed
    // in is not recorded.
    if (text_answers.empty()) return std::nullopt;
    auto answer = text_answers.front();
    text_answers.pop_front();
    return answer;
  }
  // Beeps are also counted, so a test can check them without filtering shown.
  void Beep() override { shown.push_back({Kind::Beep, u"", DialogIcon::Information, u""}); ++beeps; }

  int beeps = 0;

  // The boxes shown, beeps left out.
  std::vector<Shown> Boxes() const {
    std::vector<Shown> boxes;
    for (const auto& s : shown)
      if (s.kind != Kind::Beep) boxes.push_back(s);
    return boxes;
  }
};

}  // namespace threadminder::testing
