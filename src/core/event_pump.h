#pragma once

#include <chrono>

namespace threadminder {

// "Let the event loop run", the Cancel flag and sleeping. The GUI pumps Qt events and sleeps in
// short slices; tests advance a fake clock and never really sleep.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void PumpEvents() = 0;
  virtual bool CancelRequested() const = 0;
  virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

}  // namespace threadminder
