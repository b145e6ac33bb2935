// One message page through preparation, extraction and the special processing, with an
// arbitrary board definition. Input: definition bytes NUL page bytes NUL output flags NUL the
// topic title known from the history.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/board_definition.h"
#include "fuzz_support.h"
#include "harvest/extraction.h"
#include "harvest/run_state.h"
#include "text/cp932.h"
#include "text/japanese_convert.h"
#include "text/path_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace threadminder;
  const auto parts = fuzz::Parts(fuzz::Bytes(data, size), 4);
  const std::u16string path = FromPath(fuzz::WriteScratch("page.bbs", parts[0]));
  QuietDialogs dialogs;
  auto board = LoadBoardDefinition(path, dialogs);
  if (!board) return 0;

  HarvestRunState run;
  run.board = *board;
  run.output.special = DecodeSjis(parts[2]);
  run.topic_title = DecodeSjis(parts[3]);
  run.msg_no = 1;
  run.page_text = DecodePage(parts[1], run.board.charchange);
  const std::size_t page_size = run.page_text.size();
  PreparePage(run);
  ExtractItems(run);
  TM_FUZZ_CHECK(run.item_values.size() == run.board.items.size());
  bool any = false;
  for (const std::u16string& value : run.item_values) {
    // An item is a cut of the page (page-level replacements may have grown the page).
    if (run.board.changewords.empty()) TM_FUZZ_CHECK(value.size() <= page_size);
    any = any || !value.empty();
  }
  TM_FUZZ_CHECK(run.all_items_empty == !any);
  (void)IsBusyPage(run);
  ApplySpecialProcessing(run);
  TM_FUZZ_CHECK(run.item_values.size() == run.board.items.size());
  return 0;
}
