#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

using namespace std::string_literals;
using testing::TempDir;

TEST(AtomicFileTest, ReplacesTheWholeFileAndLeavesNoTemporary) {
  TempDir dir;
  const std::u16string file = dir.dir() + u"record.dat";
  dir.Write("record.dat", "old content that is longer than the new one");
  const std::string bytes = "new\r\n\0\xff"s;
  std::u16string error = u"untouched";
  ASSERT_TRUE(WriteFileAtomically(file, bytes, &error));
  EXPECT_EQ(dir.Read("record.dat"), bytes);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "record.dat.tmp"));

  std::string read;
  ASSERT_TRUE(ReadWholeFile(file, read));
  EXPECT_EQ(read, bytes);
}

TEST(AtomicFileTest, KeepsThePermissionsOfTheReplacedFile) {
  TempDir dir;
  const auto path = dir.Write("tmind.ini", "a");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(WriteFileAtomically(dir.dir() + u"tmind.ini", "b"));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(AtomicFileTest, FailureGivesTheSystemTextAndRemovesTheTemporary) {
  TempDir dir;
  // A folder in the way: the temporary is written, the rename over the folder fails.
  std::filesystem::create_directory(dir.path() / "record.dat");
  std::u16string error;
  EXPECT_FALSE(WriteFileAtomically(dir.dir() + u"record.dat", "x", &error));
  EXPECT_EQ(error, FromUtf8(std::strerror(EISDIR)));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "record.dat.tmp"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "record.dat"));

  error.clear();
  EXPECT_FALSE(WriteFileAtomically(dir.dir() + u"missing/record.dat", "x", &error));
  EXPECT_EQ(error, FromUtf8(std::strerror(ENOENT)));
}

TEST(AtomicFileTest, ReadWholeFileFailsOnWhatIsNoFile) {
  TempDir dir;
  std::string bytes = "stale";
  EXPECT_FALSE(ReadWholeFile(dir.dir() + u"missing", bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(ReadWholeFile(dir.dir(), bytes));

  dir.Write("empty", "");
  EXPECT_TRUE(ReadWholeFile(dir.dir() + u"empty", bytes));
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
}  // namespace threadminder
