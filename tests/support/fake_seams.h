#pragma once

#include <chrono>
#include <functional>

#include "core/clock.h"
#include "core/event_pump.h"
#include "text/date_time.h"

namespace threadminder::testing {

// A clock that only moves when told to (or when FakeEventPump sleeps).
class FakeClock : public Clock {
 public:
  explicit FakeClock(DateTime start = DateTime{2001, 2, 3, 12, 34, 56})
      : seconds_(ToSerialSeconds(start)) {}
  DateTime Now() const override { return FromSerialSeconds(seconds_ + millis_ / 1000); }
  std::chrono::milliseconds Elapsed() const override { return elapsed_; }
  void Advance(std::chrono::milliseconds by) {
    millis_ += by.count();
    elapsed_ += by;
  }
  // A step of the local time (a correction, summer time): durations do not see it.
  void Set(const DateTime& value) {
    seconds_ = ToSerialSeconds(value);
    millis_ = 0;
  }

 private:
  long long seconds_;
  long long millis_ = 0;
  std::chrono::milliseconds elapsed_{0};
};

// Never sleeps: advances the fake clock instead. `on_pump` lets a test act between steps
// (press Cancel after the third message, for instance).
class FakeEventPump : public EventPump {
 public:
  explicit FakeEventPump(FakeClock* clock = nullptr) : clock_(clock) {}
  void PumpEvents() override {
    ++pumps;
    if (on_pump) on_pump();
  }
  bool CancelRequested() const override { return cancel; }
  void Sleep(std::chrono::milliseconds duration) override {
    slept += duration;
    ++sleeps;
    if (clock_ != nullptr) clock_->Advance(duration);
  }

  bool cancel = false;
  int pumps = 0;
  int sleeps = 0;
  std::chrono::milliseconds slept{0};
  std::function<void()> on_pump;

 private:
  FakeClock* clock_;
};

}  // namespace threadminder::testing
