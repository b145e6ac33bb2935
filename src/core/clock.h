#pragma once

#include <chrono>

#include "text/date_time.h"

namespace threadminder {

// The local date and time, and a time that never steps for measuring durations (the local time
// jumps with clock corrections and summer time).
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() const = 0;
  // Time since an arbitrary fixed point; only differences mean anything.
  virtual std::chrono::milliseconds Elapsed() const = 0;
};

// The system's local time.
class SystemClock final : public Clock {
 public:
  DateTime Now() const override;
  std::chrono::milliseconds Elapsed() const override;
};

}  // namespace threadminder
