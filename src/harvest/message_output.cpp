#include "harvest/message_output.h"

#include <filesystem>
#include <new>

#include "harvest/journal_writer.h"
#include "harvest/output_files.h"
#include "harvest/run_errors.h"
#include "harvest/run_start_up.h"
#include "text/path_text.h"

namespace threadminder {
namespace {

enum class StepOutcome { Done, Ignored, Aborted };

// Out of memory in a step (a page that expands beyond all measure) is a failed step like a
// failed write: the dialog decides, and what the step built is already let go.
template <typename Step>
RunCondition GuardedStep(Step& step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    return RunCondition::Failed(kOutOfMemoryText);
  }
}

// Repeats `step` (which gives a RunCondition) while the user answers Retry.
template <typename Step>
StepOutcome RunStep(RunContext& context, Step step) {
  for (;;) {
    RunCondition condition = GuardedStep(step);
    if (condition.ok()) return StepOutcome::Done;
    switch (HandleRunCondition(context.host.dialogs, condition, context.run.current_file)) {
      case ErrorChoice::Retry:
        continue;
      case ErrorChoice::Ignore:
        return StepOutcome::Ignored;
      case ErrorChoice::Abort:
        return StepOutcome::Aborted;
    }
  }
}

// A message that never reached its file does not count toward the file's message count, so a
// failed write does not shift every later file of a count split by one.
void UncountIfUnwritten(HarvestRunState& run, const MainSettings& form) {
  const bool left_out = form.nooutblank && run.all_items_empty;
  if (form.devide && form.devidekind == 0 && !left_out && run.written_msg_no != run.msg_no &&
      run.file_count > 0) {
    run.file_count -= 1;
  }
}

void NoteFile(RunContext& context, const std::u16string& path, bool check_exists) {
  if (context.files_listed.contains(path)) return;
  std::error_code error;
  if (check_exists && !std::filesystem::exists(ToPath(path), error)) return;
  context.files_listed.insert(path);
  context.files_written.push_back(path);
}

}  // namespace

OutputOutcome OutputMessage(RunContext& context) {
  HarvestRunState& run = context.run;
  MainSettings& form = context.form;
  Dialogs& dialogs = context.host.dialogs;
  const bool first_message = run.msg_no == run.from_no;

  if (first_message && form.topictofilename) {
    if (TitleAsFileName(run, form, dialogs, context.host.clock, context.host.append_answer) ==
        OutputStep::EndRun) {
      return OutputOutcome::EndRun;
    }
    // Start-up looked under the provisional name; an earlier run under the topic's own name
    // continues its split series.
    if (run.history_index < 0) FindTopicInHistory(context);
  }
  if (form.devide) {
    bool end_run = false;
    StepOutcome split = RunStep(context, [&] {
      OutputDecision decision =
          SplitDecision(run, form, dialogs, first_message, context.host.append_answer);
      end_run = decision.step == OutputStep::EndRun;
      return decision.condition;
    });
    if (end_run) return OutputOutcome::EndRun;
    if (split == StepOutcome::Aborted) return OutputOutcome::Aborted;
  }
  const std::u16string target = OutputFileName(form, run.file_seq, run.file_count, false);
  if (WillEnterFile(run, target, first_message) && RunStep(context, [&] {
                                                     return JournalBeforeEntering(context, target);
                                                   }) == StepOutcome::Aborted) {
    UncountIfUnwritten(run, form);
    return OutputOutcome::Aborted;
  }
  StepOutcome switched = RunStep(context, [&] { return SwitchFile(run, form, first_message); });
  if (switched == StepOutcome::Aborted) {
    UncountIfUnwritten(run, form);
    return OutputOutcome::Aborted;
  }
  if (switched == StepOutcome::Done) NoteFile(context, run.current_file, false);

  const StepOutcome written = RunStep(context, [&] { return WriteMessage(run, form); });
  UncountIfUnwritten(run, form);
  if (written == StepOutcome::Aborted) return OutputOutcome::Aborted;
  if (form.createtitleindex) {
    NoteFile(context, OutputFileName(form, run.file_seq, run.file_count, true), true);
  }
  return OutputOutcome::Written;
}

}  // namespace threadminder
