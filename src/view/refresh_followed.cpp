/*
 * Runs the harvest again for each followed topic in turn and gives one summary line per topic.
 * RefreshFollowedTopics finds each key's history entry and rebuilds the form settings from it
 * through SetHistoryToMain. It then runs HarvestRun with a RunHost whose dialogs are wrapped in
 * RememberingDialogs, so the last text shown can serve as the reason a topic stopped. OutcomeOf
 * maps the run's result and the form's status to an outcome, and RefreshLine turns that into text.
 */
#include "view/refresh_followed.h"

#include <algorithm>

#include "text/number.h"
#include "view/history_set.h"

namespace threadminder {
namespace {

// Compared with form.status to tell an up-to-date topic from a completed one, and reused as
// RefreshLine's text for that case.
constexpr char16_t kNothingNew[] = u"新しいメッセージはありません";

// Passes every box on and remembers the last text, as the reason a topic stopped.
class RememberingDialogs final : public Dialogs {
 public:
  explicit RememberingDialogs(Dialogs& inner) : inner_(inner) {}
  // Set by message, yes/no and abort/retry/ignore boxes; AskText and Beep leave it unchanged.
  std::u16string last;

  void ShowMessage(std::u16string_view title, DialogIcon icon, std::u16string_view text) override {
    last = text;
    inner_.ShowMessage(title, icon, text);
  }
  bool AskYesNo(std::u16string_view title, std::u16string_view text) override {
    last = text;
    return inner_.AskYesNo(title, text);
  }
  AbortRetryIgnore AskAbortRetryIgnore(std::u16string_view title, DialogIcon icon,
                                       std::u16string_view text) override {
    last = text;
    return inner_.AskAbortRetryIgnore(title, icon, text);
  }
  std::optional<std::u16string> AskText(std::u16string_view title, std::u16string_view prompt,
                                        std::u16string_view initial) override {
    return inner_.AskText(title, prompt, initial);
  }
  void Beep() override { inner_.Beep(); }

 private:
  Dialogs& inner_;
};

template <typename Entry>
bool Listed(const DefinitionList<Entry>& list, const std::u16string& file) {
  // An empty file name never counts as listed, even when an entry's file is empty.
  return !file.empty() && std::any_of(list.entries.begin(), list.entries.end(),
                                      [&](const Entry& entry) { return entry.file == file; });
}

bool SameTopic(const MainSettings& a, const MainSettings& b) {
  // The output file is part of the test, so the same address with another output file is a
  // different topic.
  return a.url1 == b.url1 && a.url2 == b.url2 && a.outfile == b.outfile;
}

RefreshedTopic::Outcome OutcomeOf(RunResult result, const MainSettings& form) {
  switch (result) {
    case RunResult::Completed:
      return form.status == kNothingNew ? RefreshedTopic::Outcome::UpToDate
                                        : RefreshedTopic::Outcome::Completed;
    case RunResult::Stopped:
      return RefreshedTopic::Outcome::Stopped;
    case RunResult::Aborted:
      return RefreshedTopic::Outcome::Aborted;
    case RunResult::Refused:
      // Refused, and any value outside the enum, fall through to Refused.
      break;
  }
  return RefreshedTopic::Outcome::Refused;
}

}  // namespace

std::vector<RefreshedTopic> RefreshFollowedTopics(const std::vector<std::u16string>& keys,
                                                  MainSettings& base, HistoryStore& history,
                                                  const AppLocation& where,
                                                  const DefinitionList<BoardListEntry>& boards,
                                                  const DefinitionList<OutputListEntry>& outputs,
                                                  RunHost& host) {
  std::vector<RefreshedTopic> topics;
  for (const std::u16string& key : keys) {
    // Looked up afresh each time: a run may have moved its entry.
    std::size_t found = 0;
    while (found < history.size() && WatchList::Key(history, found) != key) ++found;
    // A key no longer in the history is skipped and gets no line.
    if (found == history.size()) continue;
    // Copied out, because the run below may change the store.
    const HistoryEntry entry = history.Entry(found);
    RefreshedTopic topic;
    topic.title = entry.topic_title.empty() ? entry.url1 : entry.topic_title;
    if (!Listed(boards, entry.bbs_file) || !Listed(outputs, entry.out_file)) {
      topic.outcome = RefreshedTopic::Outcome::NoDefinition;
      // Names the board file when the board is missing, otherwise the output file; with both
      // missing, the board file.
      topic.reason =
          (Listed(boards, entry.bbs_file) ? entry.out_file : entry.bbs_file) + u" が見つかりません";
      topics.push_back(std::move(topic));
      continue;
    }
    MainSettings form = SetHistoryToMain(entry, base, boards, outputs).settings;
    // maxmsg forces the run to the newest message. Clearing the status keeps a "nothing new" left
    // in base from making this topic look up to date.
    form.maxmsg = true;
    form.status.clear();
    RememberingDialogs dialogs(host.dialogs);
    // Same host as the caller's except for the remembering dialogs.
    RunHost topic_host{dialogs,          host.pump,           host.clock,
                       host.shell,       host.fetcher,        host.show_result,
                       host.on_progress, host.ask_completion, host.append_answer};
    const RunSummary summary = HarvestRun(form, history, where, topic_host);
    topic.outcome = OutcomeOf(summary.result, form);
    topic.messages = summary.messages_handled;
    topic.files = summary.files_written.size();
    if (topic.outcome != RefreshedTopic::Outcome::Completed &&
        topic.outcome != RefreshedTopic::Outcome::UpToDate)
      topic.reason = dialogs.last.empty() ? form.status : dialogs.last;
    // Only when base names this topic do its from and to take the values the run left.
    if (SameTopic(base, form)) {
      base.from = form.from;
      base.to = form.to;
    }
    topics.push_back(std::move(topic));
  }
  return topics;
}

std::u16string RefreshLine(const RefreshedTopic& topic) {
  std::u16string line = topic.title + u" : ";
  switch (topic.outcome) {
    case RefreshedTopic::Outcome::Completed:
      return line + u"新着" + FormatNumber(static_cast<double>(topic.messages)) + u"件、" +
             FormatNumber(static_cast<double>(topic.files)) + u"ファイル";
    case RefreshedTopic::Outcome::UpToDate:
      return line + kNothingNew;
    default:
      break;
  }
  std::u16string reason = topic.reason;
  for (char16_t& c : reason)
    if (c == u'\r' || c == u'\n') c = u' ';
  return line + u"中断（" + reason + u"）";
}

}  // namespace threadminder
