// The bundled HTML output over a split topic of tm-demo-board, read as a browser would follow
// its links: index lines open in the message frame, each file links to its neighbours, and a
// reply link finds the file that holds the message replied to.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "robust_home.h"

namespace threadminder {
namespace {

using testing::TmindResult;

class HtmlOutput : public testing::RobustHome {
 protected:
  HtmlOutput() {
    std::filesystem::copy_file(std::filesystem::path(TM_SOURCE_DIR) / "defs" / "html.out",
                               home.path() / "html.out");
  }
  std::string File(const std::string& name) const {
    return DecodeSjisToUtf8(home.Read("out/" + name));
  }
  static std::string DecodeSjisToUtf8(const std::string& bytes) {
    return ToUtf8(DecodeSjis(bytes));
  }
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(HtmlOutput, SplitFilesLinkToEachOtherAndRepliesFindTheirFile) {
  StartBoard({});
  std::vector<std::string> args =
      RunArgs({"--from", "1", "--to", "12", "--split", "count", "--split-count", "5", "--index",
               "--type", "html.out", "--out", OutPath("topic.html")});
  // RunArgs names check.out and a .txt output; the later options win on a copy without them.
  for (const char* name : {"--type", "--out"}) {
    const auto found = std::find(args.begin(), args.end(), name);
    args.erase(found, found + 2);
  }
  TmindResult r = Tmind(args);
  ASSERT_EQ(r.status, 0) << r.err;

  const std::string first = File("topic_001.html");
  const std::string second = File("topic_002.html");
  const std::string third = File("topic_003.html");
  // Neighbours: the first file has no previous one, the last no next one yet.
  EXPECT_TRUE(Contains(first, "<a href=\"\">← 前のファイル</a>")) << first;
  EXPECT_TRUE(Contains(first, "<a href=\"topic_002.html\">次のファイル →</a>"));
  EXPECT_TRUE(Contains(second, "<a href=\"topic_001.html\">← 前のファイル</a>"));
  EXPECT_TRUE(Contains(second, "<a href=\"topic_003.html\">次のファイル →</a>"));
  EXPECT_TRUE(Contains(third, "<a href=\"topic_002.html\">← 前のファイル</a>"));
  EXPECT_TRUE(Contains(third, "<a href=\"\">次のファイル →</a>"));
  // Message 12 replies to 9, written in the second file.
  EXPECT_TRUE(Contains(third, "<a href=\"topic_002.html#9\">&gt;&gt;9</a>")) << third;
  EXPECT_TRUE(Contains(second, "<a name=\"9\"></a>"));
  // The stylesheet, and the board link from the definition.
  EXPECT_TRUE(Contains(first, "<style>"));
  EXPECT_TRUE(Contains(first, "<a href=\"http://127.0.0.1:8480/\">デモ掲示板</a>"));
  // Index lines open in the viewer's message frame.
  const std::string index = File("topic_003_idx.html");
  EXPECT_TRUE(Contains(index, "<base target=\"message\">")) << index;
  EXPECT_TRUE(Contains(index, "<a href=\"topic_003.html#12\">12　")) << index;
}

}  // namespace
}  // namespace threadminder
