/*
 * Starts helper programs for the command-line shell's Open actions without going through a shell.
 * Start turns an argument vector into a posix_spawnp call that searches PATH, SpawnProgram and
 * CaptureProgram arrange the child's standard output around it, and WaitFor reaps the child by
 * polling. CliShell's methods build the argument vectors (xdg-open, the user's editor, gtk-launch
 * with the id xdg-mime reports). A run counts as success when it started and either ended with
 * status 0 or was still running when the wait ran out. OpenInEditor falls back through these in
 * turn and ends with Open.
 */
#include "cli/cli_shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "text/cp932.h"

// posix_spawnp takes the environment explicitly; passing environ lets the child inherit this
// process's variables, PATH among them.
extern char** environ;

namespace threadminder {
namespace {

// An opener still running after this long counts as success in Succeeded, since it has no exit
// status yet.
constexpr std::chrono::milliseconds kOpenerWait{10000};
constexpr std::chrono::milliseconds kPollStep{20};

// A leading "-" would be read as an option by the program started.
std::string AsArgument(std::u16string_view text) {
  std::string bytes = ToUtf8(text);
  // A file named "-x.txt" becomes "./-x.txt", which names the same file but cannot be taken as an
  // option; other text is unchanged.
  if (!bytes.empty() && bytes.front() == '-') bytes = "./" + bytes;
  return bytes;
}

std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  for (;;) {
    int status = 0;
    // A negative wait blocks in waitpid until the child ends; otherwise WNOHANG returns 0 at once
    // while the child runs, and the loop polls every kPollStep until the deadline.
    const pid_t done = waitpid(pid, &status, wait.count() < 0 ? 0 : WNOHANG);
    // A child ended by a signal is reported as 128 plus the signal number, as shells do; SIGTERM
    // (15) gives 143.
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // An interrupted waitpid is retried; any other error gives nullopt, which callers cannot tell
    // apart from a child still running.
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (wait.count() >= 0 && std::chrono::steady_clock::now() >= end) return std::nullopt;
    if (wait.count() >= 0) std::this_thread::sleep_for(kPollStep);
  }
}

pid_t Start(const std::vector<std::string>& argv, posix_spawn_file_actions_t* actions) {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // A nonzero return means the child never started, reported as -1.
  if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ) != 0) return -1;
  return pid;
}

bool Succeeded(const SpawnResult& result) {
  // No exit status means the program was still running when the wait ran out, so an opener that
  // stays up is not a failure.
  return result.started && (!result.exit_status || *result.exit_status == 0);
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace

SpawnResult SpawnProgram(const std::vector<std::string>& argv, std::chrono::milliseconds wait,
                         bool keep_stdout) {
  // An empty argv gives the default SpawnResult, which reads as not started.
  if (argv.empty()) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Without keep_stdout the child's standard output is pointed at our standard error, so what an
  // opener prints cannot mix into paths tmind prints on standard output.
  if (!keep_stdout) posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  const pid_t pid = Start(argv, &actions);
  posix_spawn_file_actions_destroy(&actions);
  if (pid < 0) return {};
  return {true, WaitFor(pid, wait)};
}

std::optional<std::string> CaptureProgram(const std::vector<std::string>& argv,
                                          std::chrono::milliseconds wait) {
  if (argv.empty()) return std::nullopt;
  int pipe_ends[2];
  // O_CLOEXEC keeps both pipe ends out of the child; only the copy dup2 places on its standard
  // output stays open there.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  const pid_t pid = Start(argv, &actions);
  posix_spawn_file_actions_destroy(&actions);
  // The write end is closed at once in the parent; otherwise read would never see end of file once
  // the child exits.
  close(pipe_ends[1]);
  if (pid < 0) {
    close(pipe_ends[0]);
    return std::nullopt;
  }
  // The answers read here are one short line; a program that writes more is cut off.
  std::string output;
  char buffer[512];
  const auto end = std::chrono::steady_clock::now() + wait;
  // Non-blocking reads let the loop keep checking the deadline instead of blocking on a child that
  // writes nothing.
  fcntl(pipe_ends[0], F_SETFL, O_NONBLOCK);
  // Reading stops at end of file, at a read error other than EAGAIN or EINTR, once 4096 bytes or
  // more are held, or when the wait runs out.
  while (output.size() < 4096 && std::chrono::steady_clock::now() < end) {
    const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
    if (got == 0) break;
    if (got > 0) {
      output.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (errno != EAGAIN && errno != EINTR) break;
    std::this_thread::sleep_for(kPollStep);
  }
  close(pipe_ends[0]);
  // The child then gets at most kPollStep * 50 = 1000 ms to end; still running or ending with a
  // nonzero status makes the whole capture nullopt, even with output already read.
  const auto status = WaitFor(pid, kPollStep * 50);
  if (!status || *status != 0) return std::nullopt;
  return output;
}

bool CliShell::Open(std::u16string_view url_or_path) {
  return Succeeded(SpawnProgram({"xdg-open", AsArgument(url_or_path)}, kOpenerWait));
}

bool CliShell::OpenFolder(std::u16string_view path) {
  return Succeeded(SpawnProgram({"xdg-open", AsArgument(path)}, kOpenerWait));
}

bool CliShell::OpenInEditor(std::u16string_view path) {
  const std::string file = AsArgument(path);
  if (on_terminal_) {
    // VISUAL is tried before EDITOR; an unset or blank variable is skipped.
    for (const char* variable : {"VISUAL", "EDITOR"}) {
      const char* value = std::getenv(variable);
      std::vector<std::string> argv = SplitWords(value != nullptr ? value : "");
      if (argv.empty()) continue;
      argv.push_back(file);
      // A terminal editor owns the terminal until the user leaves it.
      SpawnResult result = SpawnProgram(argv, std::chrono::milliseconds(-1), true);
      // Once an editor starts, its exit status decides the result and the desktop fallbacks are
      // not tried; only a failed start moves on to the next variable.
      if (result.started) return Succeeded(result);
    }
  }
  if (auto desktop = CaptureProgram({"xdg-mime", "query", "default", "text/plain"}, kOpenerWait)) {
    std::string id = SplitWords(*desktop).empty() ? "" : SplitWords(*desktop).front();
    // gtk-launch takes the desktop entry id without its suffix: "editor.desktop" becomes "editor"
    // (".desktop" is 8 letters).
    if (id.ends_with(".desktop")) id.resize(id.size() - 8);
    if (!id.empty()) {
      SpawnResult result = SpawnProgram({"gtk-launch", id, file}, kOpenerWait);
      // A gtk-launch that fails or cannot start falls through to xdg-open below.
      if (Succeeded(result)) return true;
    }
  }
  return Open(path);
}

}  // namespace threadminder
