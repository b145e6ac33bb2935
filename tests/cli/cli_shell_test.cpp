/*
 * Runs CliShell and SpawnProgram against shell scripts placed first on PATH, so each launch can be
 * checked by the arguments it received instead of through a real desktop opener or editor.
 */
#include "cli/cli_shell.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace threadminder {
namespace {

using testing::TempDir;

// Puts fake xdg-open / editor programs first on PATH; each writes its arguments, one per line,
// to args.txt. Restores the environment afterwards.
class FakePrograms : public ::testing::Test {
 protected:
  FakePrograms() {
    for (const char* name : {"PATH", "VISUAL", "EDITOR"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    // The script overwrites args.txt on each run, so Args() returns only the latest launch's
    // arguments, one per line.
    const std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                               (bin.path() / "args.txt").string() + "\"\n";
    for (const char* name : {"xdg-open", "fake-editor"}) {
      bin.Write(name, script);
      chmod((bin.path() / name).c_str(), 0755);
    }
    bin.Write("xdg-mime", "#!/bin/sh\nexit 1\n");
    chmod((bin.path() / "xdg-mime").c_str(), 0755);
    // The temporary folder comes before the system folders so its fakes are found first, and
    // VISUAL and EDITOR are cleared so each test chooses its own editor.
    setenv("PATH", (bin.path().string() + ":/usr/bin:/bin").c_str(), 1);
    unsetenv("VISUAL");
    unsetenv("EDITOR");
  }
  ~FakePrograms() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  std::string Args() const { return bin.Read("args.txt"); }

  TempDir bin;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The path reaches the program as one argument with its spaces, quotes and $( ) intact, and the
// embedded touch command never runs.
TEST_F(FakePrograms, OpenPassesThePathAsOneArgumentUntouchedByAShell) {
  CliShell shell(false);
  EXPECT_TRUE(shell.Open(u"/tmp/a b;$(touch x)|'q'.html"));
  EXPECT_EQ(Args(), "/tmp/a b;$(touch x)|'q'.html\n");
  EXPECT_FALSE(std::filesystem::exists("x"));
  // A name that looks like an option stays a name.
  EXPECT_TRUE(shell.OpenFolder(u"-rf"));
  EXPECT_EQ(Args(), "./-rf\n");
}

// EDITOR is split at spaces: 'fake-editor --wait' runs fake-editor with --wait placed before the
// file path.
TEST_F(FakePrograms, TheEditorComesFromTheEnvironmentOnATerminal) {
  setenv("EDITOR", "fake-editor --wait", 1);
  EXPECT_TRUE(CliShell(true).OpenInEditor(u"/tmp/log file.txt"));
  EXPECT_EQ(Args(), "--wait\n/tmp/log file.txt\n");
  // Without a terminal the desktop's opener is used instead.
  EXPECT_TRUE(CliShell(false).OpenInEditor(u"/tmp/other.txt"));
  EXPECT_EQ(Args(), "/tmp/other.txt\n");
}

TEST_F(FakePrograms, AMissingOrFailingProgramIsReported) {
  // A program not on PATH is never started; one that exits 3 is started and reports 3, and Open
  // returns false for it.
  EXPECT_FALSE(SpawnProgram({"tm-no-such-program"}, std::chrono::seconds(5)).started);
  bin.Write("xdg-open", "#!/bin/sh\nexit 3\n");
  EXPECT_FALSE(CliShell(false).Open(u"/tmp/x.html"));
  auto result = SpawnProgram({"xdg-open"}, std::chrono::seconds(5));
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exit_status, 3);
}

}  // namespace
}  // namespace threadminder
