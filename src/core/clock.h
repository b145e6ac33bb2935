#pragma once

#include "text/date_time.h"

namespace threadminder {

// The local date and time.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() const = 0;
};

// The system's local time.
class SystemClock final : public Clock {
 public:
  DateTime Now() const override;
};

}  // namespace threadminder
