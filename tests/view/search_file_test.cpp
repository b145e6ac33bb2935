/*
 * Tests the search that finds the output family. MatchesSearchPattern decides whether a name fits
 * a pattern that may carry a star at either end. SearchFile walks a folder, optionally into
 * subfolders, and appends each matching file to a list. It returns the count passed in plus the
 * files found, or -1 when a failed step is answered Abort. Failures are put to the user as
 * Abort/Retry/Ignore boxes through the dialogs.
 */
#include "view/search_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/recording_dialogs.h"
#include "support/temp_dir.h"

namespace threadminder {
namespace {

using testing::RecordingDialogs;
using testing::TempDir;

// Matching ignores case. "Topic*" tests a prefix, "*.HTML" a suffix and "*pic_0*" a substring. An
// empty pattern or a lone star matches everything.
TEST(SearchFile, PatternKinds) {
  struct Case {
    std::u16string pattern, name;
    bool matches;
  } cases[] = {
      {u"", u"anything", true},
      {u"*", u"anything", true},
      {u"Topic*", u"TOPIC_001.html", true},
      {u"topic*", u"my_topic.html", false},
      {u"*.HTML", u"a.html", true},
      {u"*.html", u"a.htm", false},
      {u"*pic_0*", u"TOPIC_001", true},
      {u"*pic_0*", u"topic_1", false},
      {u"topic", u"other", true},  // no star at either end: everything
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesSearchPattern(c.name, c.pattern), c.matches) << c.pattern.size();
}

// Without descending, only the two matching top-level files are added, and the count starts from
// the 1 passed in while the existing entry is kept. topic_sub and topic_loop match by name but are
// folders, so they are not listed. With descending, the file in topic_sub is reported with its
// folder relative to the start. The link to the root adds no second find and shows no box.
TEST(SearchFile, FindsMatchingFilesOnlyAndEntersFoldersWhenAsked) {
  TempDir dir;
  dir.Write("topic_001.html", "a");
  dir.Write("Topic_002.html", "b");
  dir.Write("other.html", "c");
  dir.Write("topic_sub/topic_009.html", "d");  // a folder that matches is not a file
  // A folder link back to the temporary root; following it would reach topic_sub a second time.
  std::filesystem::create_directory_symlink(dir.path(), dir.path() / "topic_loop");

  RecordingDialogs dialogs;
  std::vector<FoundFile> found = {{u"", u"already"}};
  EXPECT_EQ(SearchFile(dir.dir(), u"", false, found, 1, u"topic*", dialogs), 3);
  std::vector<std::u16string> names;
  for (const auto& f : found) names.push_back(f.folder + f.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Topic_002.html", u"already", u"topic_001.html"}));

  found.clear();
  EXPECT_EQ(SearchFile(dir.dir(), u"", true, found, 0, u"*9.html", dialogs), 1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].folder, u"topic_sub/");
  EXPECT_EQ(found[0].name, u"topic_009.html");
  EXPECT_TRUE(dialogs.shown.empty());
}

// Answers the failure box by creating the missing folder and asking for a retry.
class CreatingDialogs : public RecordingDialogs {
 public:
  explicit CreatingDialogs(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // Records the box as usual, then creates the folder with one file, so the Retry it returns lets
  // the search go on and find that file.
  AbortRetryIgnore AskAbortRetryIgnore(std::u16string_view title, DialogIcon icon,
                                       std::u16string_view text) override {
    RecordingDialogs::AskAbortRetryIgnore(title, icon, text);
    std::filesystem::create_directory(folder_);
    std::ofstream(folder_ / "topic.html") << "x";
    return AbortRetryIgnore::Retry;
  }

 private:
  std::filesystem::path folder_;
};

// The missing start folder makes the first step fail. Abort returns -1, Ignore returns the
// unchanged count 0, and Retry after the folder appears finds its one file without a second box.
TEST(SearchFile, AFailedStepAsksAbortRetryIgnore) {
  TempDir dir;
  const std::u16string missing = dir.dir() + u"missing/";
  {
    RecordingDialogs dialogs;  // answers Abort
    std::vector<FoundFile> found;
    EXPECT_EQ(SearchFile(missing, u"", false, found, 0, u"*", dialogs), -1);
    const auto boxes = dialogs.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    const auto& box = boxes[0];
    EXPECT_EQ(box.kind, RecordingDialogs::Kind::AbortRetryIgnore);
    EXPECT_EQ(box.title, u"Threadminder エラー");
    EXPECT_EQ(box.icon, DialogIcon::Error);
    EXPECT_TRUE(box.text.starts_with(u"SearchFile:")) << box.text.size();
    // The text must carry some detail after the function name.
    EXPECT_GT(box.text.size(), std::u16string_view(u"SearchFile:").size());
    EXPECT_EQ(dialogs.beeps, 1);
  }
  {
    RecordingDialogs dialogs;
    dialogs.abort_retry_ignore_answers = {AbortRetryIgnore::Ignore};
    std::vector<FoundFile> found;
    EXPECT_EQ(SearchFile(missing, u"", false, found, 0, u"*", dialogs), 0);
  }
  {
    CreatingDialogs dialogs(dir.path() / "missing");
    std::vector<FoundFile> found;
    EXPECT_EQ(SearchFile(missing, u"", false, found, 0, u"*", dialogs), 1);
    EXPECT_EQ(dialogs.Boxes().size(), 1u);
  }
}

}  // namespace
}  // namespace threadminder
