/*
 * Tests how the application folder is chosen, named and prepared at start. ResolveAppDir is
 * checked against a table of option and environment combinations, with EnvGuard restoring
 * THREADMINDER_HOME, XDG_DATA_HOME and HOME after each case. MakeAppPaths and FindBundledDefsDir
 * are checked for the paths they build. The StartUpTest fixture gives StartUp a bundled folder of
 * definitions and a home folder, then checks what is copied, what is kept and what is reported
 * through RecordingDialogs.
 */
#include "app/app_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;
using testing::RecordingDialogs;
using testing::TempDir;

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
 public:
  // Records the current value of each variable in saved_, or that it is unset, before the test
  // changes any of them.
  EnvGuard() {
    for (auto& saved : saved_) {
      const char* value = getenv(saved.name);
      saved.value = value ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  ~EnvGuard() {
    for (const auto& saved : saved_) Set(saved.name, saved.value);
  }
  // nullopt unsets the variable rather than setting it to an empty value, because an empty value
  // is a separate case in the table.
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  };
  Saved saved_[3] = {{"THREADMINDER_HOME", {}}, {"XDG_DATA_HOME", {}}, {"HOME", {}}};
};

std::u16string U16(const std::string& text) { return FromUtf8(text); }

TEST(ResolveAppDirTest, TakesTheFirstSourceThatIsSet) {
  struct Case {
    const char* name;
    std::optional<std::u16string> option;
    std::optional<std::string> threadminder_home, xdg_data_home, home;
    std::u16string expected;
  };
  // The precedence these cases pin: a non-empty option, then a non-empty THREADMINDER_HOME, then
  // an absolute XDG_DATA_HOME plus "threadminder", then HOME plus ".local/share/threadminder".
  // Each result ends in exactly one slash.
  const Case cases[] = {
      {"option wins", u"/opt/a", "/t/h", "/x", "/h", u"/opt/a/"},
      {"option keeps its slash", u"/opt/a/", {}, {}, "/h", u"/opt/a/"},
      {"empty option is no option", u"", "/t/h", "/x", "/h", u"/t/h/"},
      {"environment variable", {}, "/t/h", "/x", "/h", u"/t/h/"},
      {"empty variable ignored", {}, "", "/x", "/h", u"/x/threadminder/"},
      {"xdg data home", {}, {}, "/x/", "/h", u"/x/threadminder/"},
      {"relative xdg ignored", {}, {}, "rel", "/h", u"/h/.local/share/threadminder/"},
      {"home", {}, {}, {}, "/h", u"/h/.local/share/threadminder/"},
  };
  for (const auto& c : cases) {
    // A fresh guard for each case, so one case's variables are undone before the next case sets
    // its own.
    EnvGuard guard;
    EnvGuard::Set("THREADMINDER_HOME", c.threadminder_home);
    EnvGuard::Set("XDG_DATA_HOME", c.xdg_data_home);
    EnvGuard::Set("HOME", c.home);
    EXPECT_EQ(ResolveAppDir(c.option), c.expected) << c.name;
  }
}

TEST(ResolveAppDirTest, MakesARelativeFolderAbsoluteAndCreatesNothing) {
  EnvGuard guard;
  const std::u16string cwd = U16(fs::current_path().string());
  // A relative option is resolved against the working folder, and resolving it must not create the
  // folder.
  EXPECT_EQ(ResolveAppDir(u"tm-not-created"), cwd + u"/tm-not-created/");
  EXPECT_FALSE(fs::exists("tm-not-created"));
  // A relative THREADMINDER_HOME is made absolute in the same way.
  EnvGuard::Set("THREADMINDER_HOME", "rel/home");
  EXPECT_EQ(ResolveAppDir(std::nullopt), cwd + u"/rel/home/");
}

TEST(ResolveAppDirTest, WithoutHomeVariableUsesThePasswdEntry) {
  EnvGuard guard;
  EnvGuard::Set("THREADMINDER_HOME", std::nullopt);
  EnvGuard::Set("XDG_DATA_HOME", std::nullopt);
  EnvGuard::Set("HOME", std::nullopt);
  const std::u16string dir = ResolveAppDir(std::nullopt);
  // Only the shape is checked, because the passwd home differs from machine to machine: an
  // absolute path ending in the default sub-path.
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.front(), u'/');
  EXPECT_TRUE(dir.ends_with(u"/.local/share/threadminder/"));
}

TEST(MakeAppPathsTest, NamesTheFilesInTheFolder) {
  const AppPaths paths = MakeAppPaths(u"/a/b");
  EXPECT_EQ(paths.app_dir, u"/a/b/");
  EXPECT_EQ(paths.settings_path, u"/a/b/tmind.ini");
  EXPECT_EQ(paths.history_path, u"/a/b/record.dat");
  EXPECT_EQ(paths.data_dir, u"/a/b/data");
}

TEST(FindBundledDefsDirTest, BuildTreeFallsBackToTheSourceDefs) {
  // The test program lives in the build tree, where no installed share folder exists.
  EXPECT_EQ(FindBundledDefsDir(), U16(TM_SOURCE_DIR "/defs"));
}

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bundled.Write("board.bbs", "[basic]\r\nname=b\r\n");
    bundled.Write("TYPE.OUT", "[basic]\r\n");
    bundled.Write("readme.txt", "x");
    // A file that is not a definition and a folder with a definition's extension: StartUp must
    // copy neither of them.
    fs::create_directory(bundled.path() / "folder.bbs");
  }
  TempDir bundled, home;
  RecordingDialogs dialogs;
};

TEST_F(StartUpTest, CreatesTheFolderAndCopiesTheBundledDefinitions) {
  const std::u16string app_dir = home.dir() + u"deep/app";
  auto paths = StartUp(app_dir, U16(bundled.path().string()), dialogs);
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->app_dir, app_dir + u"/");
  EXPECT_TRUE(dialogs.shown.empty());
  const fs::path dir = home.path() / "deep" / "app";
  EXPECT_TRUE(fs::is_regular_file(dir / "board.bbs"));
  // TYPE.OUT in upper case is still copied, so the extension match ignores case.
  EXPECT_TRUE(fs::is_regular_file(dir / "TYPE.OUT"));
  EXPECT_FALSE(fs::exists(dir / "readme.txt"));
  EXPECT_FALSE(fs::exists(dir / "folder.bbs"));
}

TEST_F(StartUpTest, FirstStartFillsInMissingDefinitionsAndOverwritesNone) {
  // A definition put into a new home before the first start must not leave it without the rest.
  home.Write("board.bbs", "mine");
  auto paths = StartUp(home.dir(), U16(bundled.path().string()), dialogs);
  ASSERT_TRUE(paths);
  EXPECT_EQ(home.Read("board.bbs"), "mine");
  EXPECT_TRUE(fs::is_regular_file(home.path() / "TYPE.OUT"));
}

TEST_F(StartUpTest, AHomeThatHasStartedBeforeGetsNothingBack) {
  // Files the user deleted after the first start stay deleted.
  for (const bool settings : {true, false}) {
    SCOPED_TRACE(settings ? "tmind.ini" : "data folder");
    TempDir started;
    if (settings) {
      started.Write("tmind.ini", "");
    } else {
      fs::create_directory(started.path() / "data");
    }
    ASSERT_TRUE(StartUp(started.dir(), U16(bundled.path().string()), dialogs));
    EXPECT_FALSE(fs::exists(started.path() / "board.bbs"));
    EXPECT_FALSE(fs::exists(started.path() / "TYPE.OUT"));
  }
}

TEST_F(StartUpTest, FolderThatCannotBeMadeIsReported) {
  // A regular file where a folder of the path should be makes creation fail; the error box must
  // name the folder with its closing slash.
  home.Write("file", "x");
  auto paths = StartUp(home.dir() + u"file/app", U16(bundled.path().string()), dialogs);
  EXPECT_FALSE(paths);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].title, u"Threadminder");
  EXPECT_EQ(dialogs.Boxes()[0].icon, DialogIcon::Error);
  EXPECT_NE(dialogs.Boxes()[0].text.find(home.dir() + u"file/app/"), std::u16string::npos);
}

}  // namespace
}  // namespace threadminder
