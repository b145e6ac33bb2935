// tmind run killed (SIGKILL) at random moments against a long topic: each next start recovers,
// and in the end the output holds every message exactly once, in order, each file closed with
// exactly one footer slot, and record.dat and tmind.ini agree with it. scripts/killtest runs the
// long variant (THREADMINDER_KILL_ROUNDS, THREADMINDER_KILL_MESSAGES, THREADMINDER_KILL_SEED).
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "robust_home.h"

namespace threadminder {
namespace {

using testing::CheckedFile;
using testing::ReadCheckedIndex;
using testing::ReadCheckedOutput;
using testing::SeriesFiles;

long long EnvNumber(const char* name, long long fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  return std::strtoll(value, nullptr, 10);
}

struct KillCase {
  const char* name;
  int split_count;  // 0: one file
  bool index;
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class TmindKill : public testing::RobustHome, public ::testing::WithParamInterface<KillCase> {
 protected:
  std::vector<std::string> Options(long long messages) const {
    const KillCase& c = GetParam();
    std::vector<std::string> options = {"--to", std::to_string(messages), "--yes",
                                        c.index ? "--index" : "--no-index"};
    if (c.split_count > 0) {
      options.insert(options.end(),
                     {"--split", "count", "--split-count", std::to_string(c.split_count)});
    } else {
      options.insert(options.end(), {"--split", "off"});
    }
    return options;
  }

  // The home as the next run finds it: output files in their form, messages 1..from-1 each
  // exactly once and in order, every split file full, the history entry and tmind.ini at the
  // same message. Returns the next message number.
  long long ExpectConsistent() {
    const KillCase& c = GetParam();
    const bool split = c.split_count > 0;
    EXPECT_FALSE(JournalLeft());
    const std::u16string from_text = Setting(u"from");
    const long long from = from_text == u"(missing)" ? 1 : std::stoll(ToUtf8(from_text));
    const auto files = SeriesFiles(home.path() / "out", "t", split);
    long long expected = 1;
    for (std::size_t f = 0; f < files.size(); ++f) {
      const CheckedFile out = ReadCheckedOutput(files[f]);
      EXPECT_EQ(out.error, "");
      for (long long number : out.numbers) EXPECT_EQ(number, expected++) << files[f];
      if (split && f + 1 < files.size()) {
        EXPECT_EQ(out.numbers.size(), static_cast<std::size_t>(c.split_count)) << files[f];
      }
      if (c.index) {
        std::filesystem::path index = files[f];
        index.replace_filename(index.stem().string() + "_idx.txt");
        const CheckedFile lines = ReadCheckedIndex(index);
        EXPECT_EQ(lines.error, "");
        EXPECT_EQ(lines.numbers, out.numbers) << index;
      }
      if (::testing::Test::HasFailure()) return from;
    }
    EXPECT_EQ(expected, from) << "tmind.ini's from against the output";
    // Nothing but the series (and its index files): no file number skipped or left behind.
    std::size_t in_folder = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(home.path() / "out"))
      ++in_folder;
    EXPECT_EQ(in_folder, files.size() * (c.index ? 2 : 1));
    const auto history = History();
    if (from == 1) {
      EXPECT_TRUE(history.empty());
      return from;
    }
    if (history.size() != 1u) {
      ADD_FAILURE() << "history entries: " << history.size();
      return from;
    }
    EXPECT_EQ(history[0][20], FromUtf8(std::to_string(from - 1)));  // last_msg_no
    if (split) {
      const long long last_count = (from - 2) % c.split_count + 1;
      EXPECT_EQ(history[0][14], FromUtf8(std::to_string(files.size())));  // file_seq
      EXPECT_EQ(history[0][15], FromUtf8(std::to_string(last_count)));    // file_count
    }
    // Temporaries of killed saves are cleared at the next start.
    for (const auto& entry : std::filesystem::directory_iterator(home.path())) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
    return from;
  }
};

TEST_P(TmindKill, KilledRunsLoseNothingAndRepeatNothing) {
  const long long rounds = EnvNumber("THREADMINDER_KILL_ROUNDS", 15);
  const long long messages = EnvNumber("THREADMINDER_KILL_MESSAGES", 4000);
  const auto seed =
      static_cast<unsigned>(EnvNumber("THREADMINDER_KILL_SEED", std::random_device()()));
  SCOPED_TRACE("THREADMINDER_KILL_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  // Short enough that the kills spread over the topic on a fast machine too.
  std::uniform_int_distribution<int> delay_ms(5, 120);
  StartBoard({"--messages", std::to_string(messages)});

  std::vector<std::string> first = Options(messages);
  first.insert(first.end(), {"--from", "1"});
  for (long long round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const auto delay = std::chrono::milliseconds(delay_ms(random));
    const auto start = std::chrono::steady_clock::now();
    bool killed = false;
    // Runs after the first go on where tmind.ini says.
    Tmind(RunArgs(round == 0 ? first : Options(messages)), [&](pid_t pid) {
      if (!killed && std::chrono::steady_clock::now() - start >= delay) {
        ::kill(pid, SIGKILL);
        killed = true;
      }
    });
    // The next start recovers whatever the kill left.
    const testing::TmindResult listed = Tmind(HomeArgs("history"));
    ASSERT_EQ(listed.status, 0) << listed.err;
    const long long next = ExpectConsistent();
    if (HasFailure()) return;
    if (next > messages) break;  // a run finished before its kill
  }

  if (ExpectConsistent() <= messages) {
    const testing::TmindResult last = Tmind(RunArgs(Options(messages)));
    EXPECT_EQ(last.status, 0) << last.err;
  }
  EXPECT_EQ(ExpectConsistent(), messages + 1);
  EXPECT_EQ(Setting(u"to"), FromUtf8(std::to_string(messages + 1)));
}

INSTANTIATE_TEST_SUITE_P(Output, TmindKill,
                         ::testing::Values(KillCase{"one_file", 0, false},
                                           KillCase{"split_by_count_with_index", 150, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace threadminder
