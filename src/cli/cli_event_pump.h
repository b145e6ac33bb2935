#pragma once

#include <chrono>
#include <functional>

#include "core/event_pump.h"

namespace threadminder {

// Ctrl-C, SIGTERM and SIGHUP: the first asks the run to stop (it ends as a cancelled run), a
// second ends the program at once with status 130.
void InstallInterruptHandler(bool on_terminal);
// True once Ctrl-C has been pressed.
bool InterruptRequested();

// The command line's event loop: notices Ctrl-C, redraws the progress line, and sleeps for real
// in short slices so Ctrl-C cuts a pause short.
class CliEventPump : public EventPump {
 public:
  static constexpr std::chrono::milliseconds kSleepSlice{50};

  void PumpEvents() override;
  bool CancelRequested() const override;
  void Sleep(std::chrono::milliseconds duration) override;

  void RequestCancel() { cancel_ = true; }
  // Called at every pump (the progress line redraws here).
  std::function<void()> on_pump;

 private:
  bool cancel_ = false;
};

}  // namespace threadminder
