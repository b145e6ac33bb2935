/*
 * Tests LoadOutputType, which reads an output type file from a folder. An empty name, an absent
 * file or a folder in its place gives one error dialog naming the full path. A readable file
 * yields special and five templates, each being its section's lines joined with every line break
 * dropped.
 */
#include "core/output_type.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/app_info.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

using testing::RecordingDialogs;
using testing::TempDir;

// The path shown is the folder and the file name joined exactly as passed, so an empty name shows
// only the folder.
std::u16string MissingMessage(std::u16string_view path) {
  return u"出力HTMLタイプ設定ファイルが存在しません\r\nファイル名：" + std::u16string(path) +
         u"\r\nファイルがあるのにエラーになる場合はアプリケーションを再起動してください。";
}

TEST(LoadOutputTypeTest, MissingFileShowsItsPath) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder.out");
  // An empty name, an absent file and a folder all count as missing.
  for (std::u16string_view file : {u"", u"none.out", u"folder.out"}) {
    SCOPED_TRACE(ToUtf8(file));
    RecordingDialogs dialogs;
    EXPECT_FALSE(LoadOutputType(dir.dir(), file, dialogs).has_value());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, kAppName);
    EXPECT_EQ(dialogs.shown[0].icon, DialogIcon::Error);
    EXPECT_EQ(dialogs.shown[0].text, MissingMessage(dir.dir() + std::u16string(file)));
  }
}

TEST(LoadOutputTypeTest, ReadsSpecialAndTheFiveTemplates) {
  TempDir dir;
  dir.Write("dat.out", EncodeSjis(u"[basic]\r\nname=DAT形式\r\nspecial=11\r\n"
                                  u"[html1]\r\n<html>\r\n\r\n<body>\r\n"
                                  u"[html2]\r\n<@NAME><>\r\n<@SYS_CR><@SYS_LF>\n"
                                  u"[html3]\r\n</html>\r\n"
                                  u"[html2_idx]\r\n<@TITLE>\r\n"));
  RecordingDialogs dialogs;
  std::optional<OutputType> type = LoadOutputType(dir.dir(), u"dat.out", dialogs);
  ASSERT_TRUE(type.has_value());
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(type->special, u"11");
  // Blank lines and CR LF or LF endings all vanish, so a template is one line of text.
  EXPECT_EQ(type->html1, u"<html><body>");
  EXPECT_EQ(type->html2, u"<@NAME><><@SYS_CR><@SYS_LF>");
  EXPECT_EQ(type->html3, u"</html>");
  EXPECT_EQ(type->html1_idx, u"");  // a missing template is empty
  EXPECT_EQ(type->html2_idx, u"<@TITLE>");
}

// A file that exists but is empty is not missing: it loads with no dialog and everything empty.
TEST(LoadOutputTypeTest, EmptyFileLoadsEmptyTemplates) {
  TempDir dir;
  dir.Write("empty.out", "");
  RecordingDialogs dialogs;
  std::optional<OutputType> type = LoadOutputType(dir.dir(), u"empty.out", dialogs);
  ASSERT_TRUE(type.has_value());
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(type->special, u"");
  EXPECT_EQ(type->html1 + type->html2 + type->html3 + type->html1_idx + type->html2_idx, u"");
}

}  // namespace
}  // namespace threadminder
