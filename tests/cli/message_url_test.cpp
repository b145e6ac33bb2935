/*
 * Checks how a message URL given on the command line chooses a board definition and fills the
 * settings, and how --board and --type paths are held to the home folder. ApplyMessageUrl selects
 * the board whose definition matches the URL, in both the board list and the settings. It splits
 * the URL into url1, up to the message number, and url2, after it, and replaces from with a value
 * taken from the chosen board's entry. TakeDefinitionsFromHome reduces a definition path to a name
 * inside the home folder, or refuses it with an error.
 */
#include "cli/message_url.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/definition_option.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

using testing::RecordingDialogs;

// The demo board (query style), a path-style board, and tmind.ini's choice of the first.
LoadedSettings TwoBoards(int selected) {
  // Each board entry's last value is what from becomes once a URL is applied: 1 for the demo board
  // and 0 for the path board, replacing the 501 set here.
  LoadedSettings loaded;
  loaded.boards.entries = {
      {u"demo_board.bbs", u"デモ掲示板", u"http://127.0.0.1:8480/", u"/board/read?topic=", u"mid",
       u"1"},
      {u"path.bbs", u"パス掲示板", u"http://p.example/", u"p.example/thread/", u"", u"0"},
  };
  loaded.boards.selected = selected;
  loaded.settings.board = loaded.boards.entries[static_cast<std::size_t>(selected)];
  loaded.settings.from = u"501";  // where the last topic stopped
  return loaded;
}

TEST(MessageUrl, TheBoardOfTheUrlIsSelectedAndTheUrlSplit) {
  // The message number 25 is cut out: a query URL splits after mid=, with any rest such as
  // &enc=sjis going to url2, and a path URL splits after 77/, leaving ?p=2. Port 9 still matches
  // the demo board, whose entry has 8480. A notice box appears only when the selected board
  // changes (cases 2 and 3).
  struct Case {
    std::string url;
    int selected;
    std::u16string board, url1, url2, from;
    std::size_t boxes;  // the switch notice when the board changes
  } cases[] = {
      {"http://127.0.0.1:9/board/read?topic=demo&mid=25", 0, u"demo_board.bbs",
       u"http://127.0.0.1:9/board/read?topic=demo&mid=", u"", u"1", 0},
      {"https://127.0.0.1:9/board/read?topic=demo&mid=25&enc=sjis", 1, u"demo_board.bbs",
       u"https://127.0.0.1:9/board/read?topic=demo&mid=", u"&enc=sjis", u"1", 1},
      {"http://p.example/thread/77/25?p=2", 0, u"path.bbs", u"http://p.example/thread/77/", u"?p=2",
       u"0", 1},
  };
  for (const Case& c : cases) {
    LoadedSettings loaded = TwoBoards(c.selected);
    RecordingDialogs dialogs;
    ASSERT_TRUE(ApplyMessageUrl(c.url, false, loaded, dialogs)) << c.url;
    EXPECT_EQ(loaded.settings.board.file, c.board) << c.url;
    EXPECT_EQ(loaded.boards.entries[static_cast<std::size_t>(loaded.boards.selected)].file,
              c.board);
    EXPECT_EQ(loaded.settings.url1, c.url1) << c.url;
    EXPECT_EQ(loaded.settings.url2, c.url2) << c.url;
    EXPECT_EQ(loaded.settings.from, c.from) << c.url;
    EXPECT_EQ(dialogs.Boxes().size(), c.boxes) << c.url;
  }
}

// No board knows the URL, or --board named one that does not: the board in use is named, and
// the URL is split as best it can be.
TEST(MessageUrl, AnUnrecognisedUrlNamesTheBoardUsed) {
  // Unmatched URLs are still split before their trailing number (after st= and 77/), the board
  // stays as selected, from takes that board's value, and exactly one warning names the board file
  // in parentheses.
  struct Case {
    std::string url;
    bool board_given;
    int selected;
    std::u16string url1, from;
  } cases[] = {
      {"http://z.example/read.cgi?key=9&st=25", false, 1, u"http://z.example/read.cgi?key=9&st=",
       u"0"},
      {"http://z.example/t/77/25", false, 0, u"http://z.example/t/77/", u"1"},
      // --board path.bbs: the demo board's URL is not tried against the demo board.
      {"http://127.0.0.1:9/board/read?topic=demo&mid=25", true, 1,
       u"http://127.0.0.1:9/board/read?topic=demo&mid=", u"0"},
  };
  for (const Case& c : cases) {
    LoadedSettings loaded = TwoBoards(c.selected);
    const std::u16string used = loaded.settings.board.file;
    RecordingDialogs dialogs;
    ASSERT_TRUE(ApplyMessageUrl(c.url, c.board_given, loaded, dialogs)) << c.url;
    EXPECT_EQ(loaded.settings.board.file, used) << c.url;
    EXPECT_EQ(loaded.settings.url1, c.url1) << c.url;
    EXPECT_EQ(loaded.settings.from, c.from) << c.url;
    const auto boxes = dialogs.Boxes();
    ASSERT_EQ(boxes.size(), 1u) << c.url;
    EXPECT_EQ(boxes[0].icon, DialogIcon::Warning);
    EXPECT_NE(boxes[0].text.find(u"no board definition recognises the URL"), std::u16string::npos);
    EXPECT_NE(boxes[0].text.find(u"(" + used + u")"), std::u16string::npos) << c.url;
  }
}

TEST(DefinitionOption, OnlyFilesOfTheHomeFolderAreTaken) {
  testing::TempDir home, elsewhere;
  const std::string inside = (home.path() / "mine.bbs").string();
  const std::string outside = (elsewhere.path() / "x.bbs").string();
  // A bare name, an absolute path inside home and a path whose ./ and .. resolve inside home all
  // become mine.bbs. A path elsewhere is refused and left as given, and a --type path elsewhere
  // gets an error containing a cp command from that path to the home folder.
  struct Case {
    std::optional<std::string> board, type;
    bool ok;
    std::optional<std::string> board_after;
    std::string mention;
  } cases[] = {
      {"mine.bbs", std::nullopt, true, "mine.bbs", ""},
      {inside, std::nullopt, true, "mine.bbs", ""},
      {home.path().string() + "/./sub/../mine.bbs", std::nullopt, true, "mine.bbs", ""},
      {outside, std::nullopt, false, outside, "--board: " + outside},
      {std::nullopt, outside, false, std::nullopt, "cp '" + outside + "' '" + home.path().string()},
  };
  for (const Case& c : cases) {
    FieldOptions fields;
    fields.board = c.board;
    fields.type = c.type;
    std::string error;
    EXPECT_EQ(TakeDefinitionsFromHome(fields, home.dir() + u"/", error), c.ok) << error;
    EXPECT_EQ(fields.board, c.board_after);
    // Successful cases use an empty mention, which any error text contains.
    EXPECT_NE(error.find(c.mention), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace threadminder
