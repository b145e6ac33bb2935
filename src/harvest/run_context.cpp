/*
 * Reports a run's progress to the front end and gives the event loop its turn. Elapsed time and
 * seconds per message come from the run's state, and the last number comes from the form's text.
 */
#include "harvest/run_context.h"

#include <chrono>

#include "text/number.h"

namespace threadminder {

// Each clock reading is cut to whole seconds before the subtraction, so a start at 1.9 s and a
// reading of 3.1 s give 3 - 1 = 2.
long long SecondsSinceStart(const RunContext& context) {
  using std::chrono::duration_cast, std::chrono::seconds;
  // Whole seconds ticked since the start, as a clock showing seconds would count them.
  return duration_cast<seconds>(context.host.clock.Elapsed()).count() -
         duration_cast<seconds>(context.run.start_elapsed).count();
}

RunProgress CurrentProgress(const RunContext& context) {
  const HarvestRunState& run = context.run;
  RunProgress progress;
  progress.msg_no = run.msg_no;
  progress.from_no = run.from_no;
  progress.to_no = RoundToWhole<std::int64_t>(ReadNumber(context.form.to));
  progress.done_count = run.done_count;
  // Computed only once a message is handled, so the division never sees zero. For example, 30
  // seconds with from_no 11 and msg_no 14 give 30 / 3 = 10.0.
  if (run.msg_no > run.from_no) {
    progress.seconds_per_message =
        static_cast<double>(SecondsSinceStart(context)) / (run.msg_no - run.from_no);
  }
  return progress;
}

void PumpRun(RunContext& context) {
  if (context.host.on_progress) context.host.on_progress(CurrentProgress(context));
  context.host.pump.PumpEvents();
}

void PumpAndSleep(RunContext& context, double seconds) {
  PumpRun(context);
  // Rounded to whole milliseconds, so 0.0004 s or any negative time skips the sleep while the pump
  // above still runs.
  auto millis = RoundToWhole<std::int64_t>(seconds * 1000);
  if (millis > 0) context.host.pump.Sleep(std::chrono::milliseconds(millis));
}

std::u16string NumberText(double value) { return FormatNumber(value); }

}  // namespace threadminder
