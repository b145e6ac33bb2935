/*
 * Supplies the system time: Now splits the current time into local calendar fields, and Elapsed
 * reads the steady clock.
 */
#include "core/clock.h"

#include <ctime>

namespace threadminder {

DateTime SystemClock::Now() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r is the reentrant form. tm_year counts from 1900 and tm_mon from 0, hence the two
  // adjustments.
  localtime_r(&now, &local);
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::chrono::milliseconds SystemClock::Elapsed() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace threadminder
