// A hand-edited definition file on arbitrary bytes: the section readers, the board definition
// loader and the output type loader. No crash, and whatever loads keeps its own invariants.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/board_definition.h"
#include "core/output_type.h"
#include "core/section_file.h"
#include "fuzz_support.h"
#include "text/path_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace threadminder;
  const std::u16string path =
      FromPath(fuzz::WriteScratch("definition.bbs", fuzz::Bytes(data, size)));

  // A value is one line: it never holds a line break.
  for (const char16_t* key : {u"name", u"item_cnt", u"bf_from", u"html2"}) {
    for (const char16_t* section : {u"basic", u"item1", u"main"}) {
      const std::u16string value = ReadKey(path, section, key, u"-");
      TM_FUZZ_CHECK(value.find_first_of(u"\r\n") == std::u16string::npos);
    }
  }
  const std::u16string html = ReadSection(path, u"html2", u"");
  TM_FUZZ_CHECK(html.find_first_of(u"\r\n") == std::u16string::npos);
  TM_FUZZ_CHECK(html.size() <= size);

  QuietDialogs dialogs;
  if (auto board = LoadBoardDefinition(path, dialogs)) {
    TM_FUZZ_CHECK(board->items.size() == static_cast<std::size_t>(board->item_cnt));
    TM_FUZZ_CHECK(board->changewords.size() == static_cast<std::size_t>(board->changeword_cnt));
    for (std::int16_t index : {board->title_item, board->subject_item, board->body_item,
                               board->postdate_item, board->maxmsg_item}) {
      TM_FUZZ_CHECK(index >= -1 && index < board->item_cnt);
    }
  } else {
    TM_FUZZ_CHECK(!dialogs.texts.empty());  // a refused definition always says why
  }

  QuietDialogs output_dialogs;
  const std::u16string folder = FromPath(fuzz::ScratchDir()) + u"/";
  (void)LoadOutputType(folder, u"definition.bbs", output_dialogs);
  return 0;
}
