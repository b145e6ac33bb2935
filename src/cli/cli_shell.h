#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/shell.h"

namespace threadminder {

// How a started program went: not started, still running when we stopped waiting, or ended.
struct SpawnResult {
  bool started = false;
  std::optional<int> exit_status;  // when it ended within the wait
};

// Starts argv[0] (searched on PATH) with an argument vector, never through a shell. Its standard
// output goes to our standard error unless `keep_stdout`, so printed paths stay clean. Waits up
// to `wait` for it to end (a negative wait: until it ends).
SpawnResult SpawnProgram(const std::vector<std::string>& argv, std::chrono::milliseconds wait,
                         bool keep_stdout = false);
// Runs the program and gives its standard output, or nullopt when it did not run or failed.
std::optional<std::string> CaptureProgram(const std::vector<std::string>& argv,
                                          std::chrono::milliseconds wait);

// The desktop's "Open" actions for the command line: xdg-open for URLs, files and folders; the
// text editor is $VISUAL / $EDITOR on a terminal, else the desktop's default for text/plain,
// else xdg-open.
class CliShell : public Shell {
 public:
  explicit CliShell(bool on_terminal) : on_terminal_(on_terminal) {}
  bool Open(std::u16string_view url_or_path) override;
  bool OpenInEditor(std::u16string_view path) override;
  bool OpenFolder(std::u16string_view path) override;

 private:
  bool on_terminal_;
};

}  // namespace threadminder
