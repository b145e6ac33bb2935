#pragma once

#include <chrono>
#include <functional>

#include "core/event_pump.h"

namespace threadminder {

// Lets Qt deliver pending events (repaints, the Cancel button) while a run works on the
// window's thread, and sleeps in short slices so the window never freezes.
class QtEventPump final : public EventPump {
 public:
  static constexpr std::chrono::milliseconds kSleepSlice{50};

  void PumpEvents() override;
  bool CancelRequested() const override { return cancel_; }
  void Sleep(std::chrono::milliseconds duration) override;

  void SetCancel(bool cancel) { cancel_ = cancel; }
  // Called at every pump, before Qt's events: the window shows the run's fields here.
  std::function<void()> on_pump;

 private:
  bool cancel_ = true;  // idle
};

}  // namespace threadminder
