#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace threadminder::testing {

struct TmindResult {
  int status = -1;
  bool timed_out = false;
  std::string out, err;
};

// Runs build/bin/tmind with stdin from /dev/null and its output in files of `scratch`; kills it
// after `limit`. `while_running` is called every poll and may signal the process. `status` is -1
// when the process did not exit by itself (a signal ended it). A non-empty `wrapper` runs tmind
// under that program (for instance {"prlimit", "--fsize=N", "--"}).
TmindResult RunTmind(const TempDir& scratch, const std::vector<std::string>& args,
                     std::chrono::seconds limit = std::chrono::seconds(60),
                     const std::function<void(pid_t)>& while_running = {},
                     const std::vector<std::string>& wrapper = {});
// The program's full path when it is on PATH, else "".
std::string FindProgram(const std::string& name);

// Text with LF line ends as the Shift_JIS CR LF lines of a definition file.
std::string SjisLines(std::u16string_view text);

// The demo board's pages cut into title, subject, date, body and newest number; `charchange`
// 0 / 1 / 2 for EUC-JP / Shift_JIS / ISO-2022-JP pages.
std::u16string DemoBoardDefinition(int charchange);

}  // namespace threadminder::testing
