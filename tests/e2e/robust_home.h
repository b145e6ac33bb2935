/*
 * Test fixture that builds a fresh home folder for one robustness test. It holds the demo board
 * definition, the checked output type and the out and data folders, and can start the demo board
 * process. It also builds `tmind run` command lines and runs tmind with a time limit. It reads
 * back tmind.ini, record.dat and the journal, so tests can check what tmind left behind.
 * StartBoard must come before RunArgs, which asks the board for its URL.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/section_file.h"
#include "demo_board_process.h"
#include "output_check.h"
#include "support/temp_dir.h"
#include "text/cp932.h"
#include "tmind_process.h"

namespace threadminder::testing {

// A home folder with the bundled demo board definition and the checked output type, an output
// folder, and tm-demo-board for the topic.
class RobustHome : public ::testing::Test {
 protected:
  RobustHome() {
    // TM_SOURCE_DIR must be defined by the build; copy_file throws if the file is missing, which
    // fails the test in its fixture.
    std::filesystem::copy_file(std::filesystem::path(TM_SOURCE_DIR) / "defs" / "demo_board.bbs",
                               home.path() / "demo_board.bbs");
    // Definition files are written as Shift_JIS with CR LF lines.
    home.Write("check.out", SjisLines(kCheckedOutputType));
    std::filesystem::create_directories(home.path() / "out");
    std::filesystem::create_directories(home.path() / "data");  // not a first start
  }

  void StartBoard(const std::vector<std::string>& args) {
    // Replaces any board from an earlier call; the old process object is destroyed first.
    board = std::make_unique<DemoBoardProcess>(args);
    ASSERT_TRUE(board->ok()) << board->error();
  }

  // `tmind run` for the demo topic into out/<base>.txt; `extra` adds options (--from, --to,
  // --split ...). Without --from the run goes on where tmind.ini says.
  std::vector<std::string> RunArgs(const std::vector<std::string>& extra,
                                   const std::string& base = "t") const {
    // Dereferences `board`, so StartBoard must have run. `extra` goes after these defaults.
    std::vector<std::string> args = {"--home",
                                     home.path().string(),
                                     "run",
                                     "--board",
                                     "demo_board.bbs",
                                     "--type",
                                     "check.out",
                                     "--url1",
                                     board->MessageUrl1(),
                                     "--proxy",
                                     "direct",
                                     "--timeout",
                                     "10",
                                     "--retry",
                                     "2",
                                     "--error",
                                     "ignore",
                                     "--no-topic-name",
                                     "--no-newest",
                                     "--out",
                                     OutPath(base + ".txt")};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  TmindResult Tmind(const std::vector<std::string>& args,
                    const std::function<void(pid_t)>& while_running = {},
                    const std::vector<std::string>& wrapper = {}) {
    // 60 seconds, after which RunTmind kills tmind; a timeout is only a non-fatal failure here,
    // and the result (status -1) is still returned.
    TmindResult result = RunTmind(scratch, args, std::chrono::seconds(60), while_running, wrapper);
    EXPECT_FALSE(result.timed_out) << result.err;
    return result;
  }
  std::vector<std::string> HomeArgs(const std::string& command) const {
    return {"--home", home.path().string(), command};
  }

  std::string OutPath(const std::string& name) const {
    return (home.path() / "out" / name).string();
  }
  std::u16string Setting(std::u16string_view key) const {
    // "(missing)" marks a key absent from [main].
    return ReadKey(FromUtf8((home.path() / "tmind.ini").string()), u"main", key, u"(missing)");
  }
  // The fields of the history entries, as record.dat holds them (25 lines each).
  std::vector<std::vector<std::u16string>> History() const {
    // Fails with whatever home.Read does when record.dat does not exist.
    const std::u16string text = DecodeSjis(home.Read("record.dat"));
    std::vector<std::u16string> lines;
    // Only text followed by CR LF counts as a line; a trailing piece without it is dropped.
    for (std::size_t start = 0, end; (end = text.find(u"\r\n", start)) != std::u16string::npos;
         start = end + 2)
      lines.push_back(text.substr(start, end - start));
    std::vector<std::vector<std::u16string>> entries;
    // The first line must be "3", else no entries come back. For example 1 + 50 lines give two
    // entries, and a 24-line tail after them is ignored.
    if (lines.empty() || lines[0] != u"3") return entries;
    for (std::size_t i = 1; i + 25 <= lines.size(); i += 25)
      entries.emplace_back(lines.begin() + static_cast<long>(i),
                           lines.begin() + static_cast<long>(i + 25));
    return entries;
  }
  bool JournalLeft() const { return std::filesystem::exists(home.path() / "tmind.journal"); }

  // `home` is what tmind gets as --home; `scratch` only holds tmind's stdout and stderr files.
  TempDir home;
  TempDir scratch;
  std::unique_ptr<DemoBoardProcess> board;
};

}  // namespace threadminder::testing
