// Whole runs over UTF-8 pages and into UTF-8 or shaped output: what the reader gets back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harvest/run_fixture.h"
#include "support/csv_reader.h"
#include "text/cp932.h"

namespace threadminder::testing {
namespace {

const std::u16string kDone = u"処理が完了しました\r\n結果を表示しますか？";

const std::string kEmoji = "\xF0\x9F\x98\x80";              // U+1F600
const std::string kRare = "\xF0\xA0\x80\x8B";               // U+2000B, a kanji beyond the BMP
const std::string kTitleUtf8 = "\xE3\x82\xB9\xE3\x83\xAC";  // スレ

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Utf8Page(std::string_view body) {
  return "<html><head><meta charset=\"utf-8\"></head><t>" + kTitleUtf8 + "</t><b>" +
         std::string(body) + "</b></html>";
}

class CharsetOutputTest : public RunFixture {
 protected:
  void WriteOutput(std::u16string_view basic, std::u16string_view html2,
                   std::u16string_view html3 = u"F") {
    dir.Write("test.out",
              SjisLines(u"[basic]\nname=Text\nmark=txt\n" + std::u16string(basic) +
                        u"[html1]\nH<@SYS_CR><@SYS_LF>\n[html2]\n" + std::u16string(html2) +
                        u"\n[html3]\n" + std::u16string(html3) + u"\n"));
    form.to = u"1";
  }
};

TEST_F(CharsetOutputTest, Utf8BoardIntoUtf8OutputKeepsEveryByte) {
  WriteBoard(u"charset=utf-8\n");
  WriteOutput(u"charset=utf-8\n", u"<@TITLE>:<@BODY><@SYS_CR><@SYS_LF>");
  const std::string body = "\xE7\xB5\xB5" + kEmoji + " " + kRare + " \xE9\xAB\x99";  // 絵😀 𠀋 髙
  fetcher.Script(Url(1), {Data(Utf8Page(body))});
  Run();
  EXPECT_EQ(Texts(), std::vector<std::u16string>{kDone});
  EXPECT_EQ(Out("log.txt"), "H\r\n" + kTitleUtf8 + ":" + body + "\r\n" + Footer());
  // The topic title goes into record.dat in Shift_JIS, as ever.
  EXPECT_NE(dir.Read("record.dat").find(EncodeSjis(u"スレ")), std::string::npos);
}

TEST_F(CharsetOutputTest, Utf8BoardIntoShiftJisOutputWritesQuestionMarks) {
  WriteBoard(u"charset=auto\n");
  WriteOutput(u"", u"<@BODY>");
  fetcher.Script(Url(1), {Data(Utf8Page("\xE4\xBA\x9C" + kEmoji))});  // 亜😀
  Run();
  // Shift_JIS cannot hold the emoji: each of its two UTF-16 halves is written as '?'.
  EXPECT_EQ(Out("log.txt"), "H\r\n\x88\x9F??" + Footer());
}

TEST_F(CharsetOutputTest, AutoFollowsTheContentTypeHeader) {
  WriteBoard(u"charset=auto\n");
  WriteOutput(u"charset=utf-8\n", u"<@BODY>");
  // EUC-JP bytes with no meta: only the header tells them from Shift_JIS.
  fetcher.Script(Url(1),
                 {FetchData{"<t>x</t><b>\xB0\xA1\xA4\xA2</b>", 200, "", "text/html; charset=EUC-JP"}});
  Run();
  EXPECT_EQ(Out("log.txt"), "H\r\n\xE4\xBA\x9C\xE3\x81\x82" + Footer());  // 亜あ in UTF-8
}

TEST_F(CharsetOutputTest, Utf8FooterSlotIsTwoHundredBytesCutBeforeACharacter) {
  WriteBoard(u"charset=utf-8\n");
  // 66 three-byte characters are 198 bytes; one more would pass the slot.
  WriteOutput(u"charset=utf-8\n", u"<@BODY>", std::u16string(67, u'亜'));
  fetcher.Script(Url(1), {Data(Utf8Page("b"))});
  Run();
  std::string footer;
  for (int i = 0; i < 66; ++i) footer += "\xE4\xBA\x9C";
  EXPECT_EQ(Out("log.txt"), "H\r\nb" + footer + "  ");
}

// The bundled CSV output read back by a strict CSV reader, whatever the pages hold.
TEST_F(CharsetOutputTest, BundledCsvParsesWhateverThePagesHold) {
  dir.Write("csv.out", ReadFileBytes(std::filesystem::path(TM_SOURCE_DIR) / "defs" / "csv.out"));
  form.output = {u"csv.out", u"CSV", u"csv"};
  form.outfile = OutDir() + u"log.csv";
  form.to = u"5";
  // The page keeps its own line breaks and tabs too.
  WriteBoard(u"crlftab_neglect=1\n");
  const std::vector<std::string> bodies{
      "say &quot;hi&quot;, then \"bye\"",
      "line one<br>line two<br>\"quoted, with comma\"",
      "<a href=\"read?mid=1\">&gt;&gt;1</a> a,b,,c \"\" \"",
      "ends with a quote\"",
      "raw\r\n\"line\",\tbreak\r\n,\r\n\"",
  };
  const std::vector<std::string> expected{
      "say \"hi\", then \"bye\"",
      "line one\r\nline two\r\n\"quoted, with comma\"",
      ">>1 a,b,,c \"\" \"",
      "ends with a quote\"",
      "raw\r\n\"line\",\tbreak\r\n,\r\n\"",
  };
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    fetcher.Script(Url(static_cast<long long>(i + 1)),
                   {Data(Page("Topic \"one\", <i>two</i>", bodies[i]))});
  }
  Run();
  EXPECT_EQ(Texts(), std::vector<std::u16string>{kDone});
  const auto records = ReadCsv(Out("log.csv"));
  ASSERT_TRUE(records.has_value()) << Out("log.csv");
  ASSERT_EQ(records->size(), 6u);
  EXPECT_EQ((*records)[0].size(), 6u);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const auto& record = (*records)[i + 1];
    ASSERT_EQ(record.size(), 6u) << i;
    EXPECT_EQ(record[0], std::to_string(i + 1));
    EXPECT_EQ(record[1], "Topic \"one\", two");
    EXPECT_EQ(record[5], expected[i]);
  }
}

TEST_F(CharsetOutputTest, BundledTextOutputHasNoMarkup) {
  dir.Write("text.out", ReadFileBytes(std::filesystem::path(TM_SOURCE_DIR) / "defs" / "text.out"));
  form.output = {u"text.out", u"Text", u"txt"};
  form.to = u"1";
  fetcher.Script(Url(1), {Data(Page("T", "a<br><a href=\"x\">&gt;&gt;1</a> &amp; b"))});
  Run();
  const std::u16string out = DecodeSjis(Out("log.txt"));
  EXPECT_NE(out.find(u"\r\na\r\n>>1 & b\r\n"), std::u16string::npos) << ToUtf8(out);
  EXPECT_EQ(out.find(u"<"), std::u16string::npos) << ToUtf8(out);
}

}  // namespace
}  // namespace threadminder::testing
