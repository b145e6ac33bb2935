// The bundled definitions in defs/ against pages of tm-demo-board: every item is cut out in each
// page encoding, and every output type writes what its format needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/board_definition.h"
#include "core/output_type.h"
#include "core/template_expansion.h"
#include "demo_board_process.h"
#include "harvest/curl_http_fetcher.h"
#include "harvest/extraction.h"
#include "harvest/run_state.h"
#include "support/recording_dialogs.h"
#include "text/cp932.h"
#include "text/japanese_convert.h"

namespace threadminder {
namespace {

using testing::DemoBoardProcess;

// The unprefixed macro string joins the u"" literal to make one UTF-16 literal, a path ending in
// '/' so file names can be appended directly.
constexpr char16_t kDefsDir[] = u"" TM_SOURCE_DIR "/defs/";

// Widens each byte to one char16_t, which gives the right text only for ASCII such as the URLs
// built here.
std::u16string Text(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Message 12 as the board generates it.
constexpr char16_t kTitle[] = u"【デモ】週末のおでかけ情報交換スレ";
constexpr char16_t kSubject12[] = u"Re: 美術館の特別展";
constexpr char16_t kAuthor12[] = u"名無しさん";
constexpr char16_t kDate12[] = u"2024/12/23 05:36";
// The body keeps the page's entities and link markup as the board sends them; the output tests
// check how each format rewrites them.
constexpr char16_t kBody12[] =
    u"駐車場は&quot;第二駐車場&quot;の方が空いています。<br>帰りに寄った喫茶店のケーキが絶品"
    u"でした♪<br><a href=\"read?topic=demo&amp;mid=9\">&gt;&gt;9</a> さん、ありがとうございます。";

class BundledDefinitionsTest : public ::testing::Test {
 protected:
  // Each test loads the bundled board definition fresh into run_.board; the fetcher goes direct
  // with a 15 s time-out.
  void SetUp() override {
    ASSERT_TRUE(board_.ok()) << board_.error();
    auto loaded = LoadBoardDefinition(std::u16string(kDefsDir) + u"demo_board.bbs", dialogs_);
    ASSERT_TRUE(loaded.has_value());
    // A recorded box means loading reported a problem, even if it still returned a definition.
    ASSERT_TRUE(dialogs_.Boxes().empty());
    run_.board = *loaded;
    fetcher_.SetAccessMode(ProxyMode::Direct);
    fetcher_.SetTimeoutSeconds(15);
  }

  // Fetches, decodes and cuts one message; false when the fetch failed.
  bool Cut(long long mid, const std::string& enc = "euc", int charchange = 0) {
    // The board encodes the page as enc asks, and charchange below must name the same encoding.
    const FetchOutcome outcome =
        fetcher_.Fetch(Text(board_.MessageUrl1() + std::to_string(mid) + "&enc=" + enc));
    const auto* data = std::get_if<FetchData>(&outcome);
    if (data == nullptr) return false;
    // charchange is set on the definition as well as passed to DecodePage, so both see the same
    // encoding; run_ is then prepared and cut into item_values.
    run_.board.charchange = static_cast<std::int16_t>(charchange);
    run_.msg_no = mid;
    run_.page_text = DecodePage(data->bytes, charchange);
    PreparePage(run_);
    ExtractItems(run_);
    return true;
  }

  // A negative index stands for an item the definition lacks and gives empty text; at() throws on
  // an index past the end, which fails the test.
  std::u16string Value(int index) const {
    return index < 0 ? u"" : run_.item_values.at(static_cast<size_t>(index));
  }

  // One message through an output type's templates, as the writer expands them.
  struct Expanded {
    // The five texts one message produces, one from each of the output type's templates.
    std::u16string header, message, footer, index_header, index_line;
  };
  Expanded Expand(const std::u16string& out_file) {
    auto output = LoadOutputType(kDefsDir, out_file, dialogs_);
    EXPECT_TRUE(output.has_value()) << std::string(out_file.begin(), out_file.end());
    if (!output) return {};
    run_.output = *output;
    ApplySpecialProcessing(run_);
    const TemplateContext context{Text(board_.MessageUrl1()), u"", u"デモ掲示板",
                                  u"http://127.0.0.1:8480/", u"1"};
    // "html.out" gives "/tmp/out/topic_001.html", the file name that the HTML index line must link
    // to.
    const std::u16string file = u"/tmp/out/topic_001." + out_file.substr(0, out_file.find(u'.'));
    auto expand = [&](const std::u16string& tmpl, long long msg_no, int digits) {
      return ExpandTemplate(tmpl, run_.item_values, run_.board.items, run_.board.changewords,
                            msg_no, digits, std::u16string_view(file), context);
    };
    Expanded e;
    e.header = expand(run_.output.html1, run_.msg_no, run_.board.msg_keta);
    e.message = expand(run_.output.html2, run_.msg_no, run_.board.msg_keta);
    e.index_header = expand(run_.output.html1_idx, run_.msg_no, run_.board.msg_keta);
    e.index_line = expand(run_.output.html2_idx, run_.msg_no, run_.board.msg_keta);
    // The footer gets message number 0 and no padding; the message templates use msg_no and
    // msg_keta.
    e.footer = expand(run_.output.html3, 0, 0);
    return e;
  }

  // Started with message 7 deleted and message 9 busy, which the tests below rely on.
  DemoBoardProcess board_{{"--deleted", "7", "--busy", "9:1000"}};
  testing::RecordingDialogs dialogs_;
  // Built with no event pump, so nothing is pumped while a fetch waits.
  CurlHttpFetcher fetcher_{nullptr};
  HarvestRunState run_;
};

TEST_F(BundledDefinitionsTest, BoardDefinitionCutsEveryItemInEveryEncoding) {
  const BoardDefinition& b = run_.board;
  ASSERT_GE(b.title_item, 0);
  ASSERT_GE(b.subject_item, 0);
  ASSERT_GE(b.body_item, 0);
  ASSERT_GE(b.postdate_item, 0);
  ASSERT_GE(b.maxmsg_item, 0);
  EXPECT_EQ(b.charchange, 0);
  EXPECT_EQ(b.wait, 0);
  // Each encoding must cut to the same texts; charchange 0, 1 and 2 pair with euc, sjis and jis.
  for (const auto& [enc, charchange] : {std::pair{"euc", 0}, {"sjis", 1}, {"jis", 2}}) {
    ASSERT_TRUE(Cut(12, enc, charchange)) << enc;
    EXPECT_EQ(Value(b.title_item), kTitle) << enc;
    EXPECT_EQ(Value(b.subject_item), kSubject12) << enc;
    EXPECT_EQ(Value(b.postdate_item), kDate12) << enc;
    EXPECT_EQ(Value(b.body_item), kBody12) << enc;
    EXPECT_EQ(Value(b.maxmsg_item), u"300") << enc;
    EXPECT_FALSE(run_.all_items_empty) << enc;
    EXPECT_FALSE(IsBusyPage(run_)) << enc;
  }
  // The author is looked for among all cut values rather than by a named index.
  EXPECT_NE(std::find(run_.item_values.begin(), run_.item_values.end(), kAuthor12),
            run_.item_values.end());
}

// A deleted message cuts to all-empty items without counting as busy, while the busy page is
// recognised.
TEST_F(BundledDefinitionsTest, DeletedAndBusyPagesAreRecognised) {
  ASSERT_TRUE(Cut(7));
  EXPECT_TRUE(run_.all_items_empty);
  EXPECT_FALSE(IsBusyPage(run_));
  ASSERT_TRUE(Cut(9));
  EXPECT_TRUE(IsBusyPage(run_));
}

TEST_F(BundledDefinitionsTest, HtmlOutputLinksIndexToMessagesAndKeepsTheFooterSlot) {
  ASSERT_TRUE(Cut(12));
  const Expanded e = Expand(u"html.out");
  EXPECT_NE(e.header.find(u"<title>" + std::u16string(kTitle) + u"</title>"), std::u16string::npos);
  EXPECT_NE(e.message.find(u"<a name=\"12\"></a>"), std::u16string::npos);
  // The reply link points into the output file instead of back to the board.
  EXPECT_NE(e.message.find(u"<a href=\"#9\">&gt;&gt;9</a>"), std::u16string::npos);
  EXPECT_EQ(e.index_line.find(u"<a href=\"topic_001.html#12\">12　Re: 美術館の特別展</a>"), 0u)
      << ToUtf8(e.index_line);
  EXPECT_NE(e.footer.find(u"</html>"), std::u16string::npos);
  // The footer is held to at most 200 bytes when counted in Shift_JIS.
  EXPECT_LE(SjisByteCount(e.footer), 200u);
}

TEST_F(BundledDefinitionsTest, DatOutputIsOneLinePerMessageWithTheDatDate) {
  ASSERT_TRUE(Cut(12));
  const Expanded e = Expand(u"dat.out");
  EXPECT_EQ(e.header, u"");
  EXPECT_EQ(e.footer, u"");
  // The 24-character link target "read?topic=demo&amp;mid=" becomes "#", so the reply link points
  // to "#9" in the same file.
  const std::u16string body = std::u16string(kBody12).replace(
      std::u16string_view(kBody12).find(u"read?topic=demo&amp;mid="), 24, u"#");
  // The fields are separated by "<>": author, an empty field, the date in dat form, the body with
  // a space on each side, then the title, and the line ends in CRLF.
  EXPECT_EQ(e.message, std::u16string(kAuthor12) + u"<><>2024/12/23(月) 05:36<> " + body + u" <>" +
                           kTitle + u"\r\n");
}

TEST_F(BundledDefinitionsTest, CsvOutputQuotesEveryFieldAndLeavesNoStrayQuote) {
  // Messages 1..30 cover every subject, author and sentence, links and quoted words included.
  for (long long mid = 1; mid <= 30; ++mid) {
    if (mid == 7 || mid == 9) continue;  // deleted and busy here
    ASSERT_TRUE(Cut(mid)) << mid;
    const Expanded e = Expand(u"csv.out");
    EXPECT_EQ(e.header, u"\"番号\",\"タイトル\",\"題名\",\"投稿者\",\"投稿年月日\",\"本文\"\r\n");
    EXPECT_EQ(e.message.rfind(Text(std::to_string(mid)) + u",\"" + kTitle + u"\",\"", 0), 0u)
        << mid;
    // Five quoted fields give ten quotes, the message number being unquoted, so no value may add a
    // quote of its own.
    EXPECT_EQ(std::count(e.message.begin(), e.message.end(), u'"'), 10) << mid;
    EXPECT_EQ(e.message.find(u"<a "), std::u16string::npos) << mid;
    // Each message line must end with the closing quote of its last field, then CRLF.
    EXPECT_EQ(e.message.substr(e.message.size() - 3), u"\"\r\n") << mid;
    EXPECT_EQ(e.footer, u"");
  }
}

TEST_F(BundledDefinitionsTest, TextOutputKeepsLinkTextOnly) {
  ASSERT_TRUE(Cut(28));
  const Expanded e = Expand(u"text.out");
  // The text format keeps what the link showed and drops its markup.
  EXPECT_NE(e.message.find(u"参考：https://www.example.com/spot/28\r\n"), std::u16string::npos);
  EXPECT_EQ(e.message.find(u"<a "), std::u16string::npos);
  EXPECT_EQ(e.footer, u"");
}

}  // namespace
}  // namespace threadminder
