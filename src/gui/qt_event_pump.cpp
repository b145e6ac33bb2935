/*
 * Runs the window's pump hook and then Qt's pending events, and sleeps in pumped slices of at most
 * kSleepSlice. Cancel starts set, so outside a run Sleep pumps once and returns.
 */
#include "gui/qt_event_pump.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace threadminder {

void QtEventPump::PumpEvents() {
  if (on_pump) on_pump();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtEventPump::Sleep(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  for (;;) {
    PumpEvents();
    if (cancel_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return;
    const auto slice = std::min<std::chrono::steady_clock::duration>(kSleepSlice, end - now);
    // At least 1 ms, so a final slice shorter than a millisecond still sleeps instead of looping
    // without a pause.
    QThread::msleep(static_cast<unsigned long>(std::max<long long>(
        1, std::chrono::duration_cast<std::chrono::milliseconds>(slice).count())));
  }
}

}  // namespace threadminder
