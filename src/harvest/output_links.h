#pragma once

#include <string>
#include <string_view>

#include "app/main_settings.h"
#include "harvest/run_state.h"

namespace threadminder {

// Output type tags for reading split output in a browser. Each is an extension: a template
// without it is written exactly as before.
// The file name (URL-escaped) of the file before the one being written, in its split series;
// empty when there is none or it does not exist. In the header and the footer.
inline constexpr char16_t kPrevFileTag[] = u"<@SYS_PREV_FILENAME>";
// Likewise the file the run moved on to; known only in the footer of a file the split left.
inline constexpr char16_t kNextFileTag[] = u"<@SYS_NEXT_FILENAME>";
// In the message template: reply links (>>N) in the written message point into the file that
// holds message N (computed for a count split, else the current file). Writes nothing itself.
inline constexpr char16_t kReplyLinksTag[] = u"<@SYS_REPLY_LINKS>";

// `tmpl` with the two file tags filled for `file`, which the run is writing; `next` is the
// file a split moves on to (empty at a run's end).
std::u16string WithNeighbourFiles(std::u16string_view tmpl, const HarvestRunState& run,
                                  const MainSettings& form, std::u16string_view file,
                                  std::u16string_view next = {});

// The expansion of the message template `tmpl` with its reply links pointed at the files that
// hold their messages; unchanged when `tmpl` lacks kReplyLinksTag.
std::u16string LinkReplies(std::u16string_view tmpl, std::u16string expanded,
                           const HarvestRunState& run, const MainSettings& form);

}  // namespace threadminder
