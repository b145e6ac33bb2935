#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/main_settings.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "core/template_expansion.h"
#include "harvest/run_state.h"

namespace threadminder {

// Bytes at the end of every output file that hold its footer.
inline constexpr std::size_t kFooterSlot = 200;

// Path of output file `file_seq` (index_file: its title index file). With splitting on, count
// mode asks for the next number when `count` exceeds devidecnt.
std::u16string OutputFileName(const MainSettings& form, long long file_seq, long long count,
                              bool index_file);

// What template expansion reads from the form: the URL fields and the selected board.
TemplateContext MakeTemplateContext(const MainSettings& form);

// Whether the run goes on after an output decision; EndRun ends it at once, nothing written.
enum class OutputStep { Continue, EndRun };

struct OutputDecision {
  OutputStep step = OutputStep::Continue;
  RunCondition condition;  // not ok: hand to the run's error handling
};

// Call for the first message of the run. With topictofilename on, makes form.outfile the
// output folder + a safe file name from `topic_title` + "." + mark; without a title shows the
// refusal and ends the run; without splitting asks before appending to an existing file.
// `append_answer`, when set, answers that question without asking (settled up front).
OutputStep TitleAsFileName(HarvestRunState& run, MainSettings& form, Dialogs& dialogs,
                           const Clock& clock, std::optional<bool> append_answer = std::nullopt);

// With splitting on, moves file_seq / file_count to the file that receives this message (by
// count, posting date or size); may ask the append question on the first message. Fails,
// before changing anything, for a date split without a posting-date item.
OutputDecision SplitDecision(HarvestRunState& run, const MainSettings& form, Dialogs& dialogs,
                             bool first_message, std::optional<bool> append_answer = std::nullopt);

// Whether SwitchFile to `target` enters it (creates it, writes its header or blanks its slot)
// rather than going on writing the file the run is in.
bool WillEnterFile(const HarvestRunState& run, std::u16string_view target, bool first_message);

// Points current_file at the file of this message. Leaving a file writes its footer; entering
// a file writes the header when it is empty or blanks its footer slot. While the run writes a
// file, the file ends in a blank slot that the footer later fills. Safe to repeat.
RunCondition SwitchFile(HarvestRunState& run, const MainSettings& form, bool first_message);

// Appends the message to current_file and, when asked, its line to the title index file
// (nothing for an empty message with nooutblank). Safe to repeat: never writes twice.
RunCondition WriteMessage(HarvestRunState& run, const MainSettings& form);

// Writes the footer into the slot of the file the run is writing, once; nothing when the run
// has not entered a file since its last footer. Called at the end of a run.
RunCondition WriteFooter(HarvestRunState& run, const MainSettings& form);

// The bytes that close `path` now: the footer as it would fill the slot, or "" for an output
// type without a footer.
std::string FooterSlotFor(HarvestRunState& run, const MainSettings& form, std::u16string_view path);

// Size of an existing output file as the split by size sees it: the blank slot kept at the end
// of the file being written does not count yet.
std::optional<std::uint64_t> WrittenSize(const HarvestRunState& run, std::u16string_view path);

// Appends `text` + CR LF in Shift_JIS, creating the file.
RunCondition AppendLine(std::u16string_view path, std::u16string_view text,
                        OutputCharset charset = OutputCharset::ShiftJis);

}  // namespace threadminder
