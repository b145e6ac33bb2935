// The list and frame pages of a UTF-8 output: written in UTF-8 and saying so in their META.
#include <gtest/gtest.h>

#include <string>

#include "support/fake_seams.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "view/output_viewer.h"

namespace threadminder {
namespace {

// Shell stub whose every call reports success without doing anything, so running the view command
// opens no browser, editor or folder.
class NoShell : public Shell {
 public:
  bool Open(std::u16string_view) override { return true; }
  bool OpenInEditor(std::u16string_view) override { return true; }
  bool OpenFolder(std::u16string_view) override { return true; }
};

TEST(Utf8ViewPagesTest, PagesFollowTheOutputsCharsetOnlyWhenItIsUtf8) {
  struct Case {
    const char* charset;
    std::string list_meta, frame_meta, file_list;
  };
  // Each case gives the output charset setting and what the written pages must hold: the list
  // page's META uses single quotes, the frame page's double quotes, and the list label must appear
  // as bytes in that charset. Only "utf-8" switches the pages to UTF-8; an empty setting and
  // "shift_jis" both keep x-sjis.
  const Case cases[] = {
      {"utf-8", "CONTENT='text/html; charset=utf-8'", "CONTENT=\"text/html; charset=utf-8\"",
       "\xE5\x87\xBA\xE5\x8A\x9B\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE4\xB8\x80"
       "\xE8\xA6\xA7"},
      {"", "CONTENT='text/html; charset=x-sjis'", "CONTENT=\"text/html; charset=x-sjis\"",
       "\x8f\x6f\x97\xcd\x83\x74\x83\x40\x83\x43\x83\x8b\x88\xea\x97\x97"},
      {"shift_jis", "CONTENT='text/html; charset=x-sjis'", "CONTENT=\"text/html; charset=x-sjis\"",
       "\x8f\x6f\x97\xcd\x83\x74\x83\x40\x83\x43\x83\x8b\x88\xea\x97\x97"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    testing::TempDir dir;
    MainSettings form;
    form.outfile = dir.dir() + u"topic.html";
    form.devide = true;
    form.devidecnt = u"1000";
    form.output.mark = u"html";
    // Widens byte by byte, which is enough because every charset name here is ASCII.
    form.output.charset = std::u16string(c.charset, c.charset + std::string(c.charset).size());
    // Two part files so the split output has parts to list; their contents are never read.
    for (const char* name : {"topic_001.html", "topic_002.html"}) dir.Write(name, "x");
    testing::RecordingDialogs dialogs;
    testing::FakeEventPump pump;
    NoShell shell;
    // The checks below read topic_list.html and topic_index.html back from beside outfile after
    // this call.
    Command_View_Click(form, dialogs, pump, shell);
    const std::string list = dir.Read("topic_list.html");
    EXPECT_NE(list.find(c.list_meta), std::string::npos) << list;
    EXPECT_NE(list.find("<SMALL>" + c.file_list + "</SMALL>"), std::string::npos) << list;
    const std::string frame = dir.Read("topic_index.html");
    EXPECT_NE(frame.find(c.frame_meta), std::string::npos) << frame;
  }
}

}  // namespace
}  // namespace threadminder
