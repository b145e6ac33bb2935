#include "cli/cli_event_pump.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <thread>

#include "cli/exit_status.h"

namespace threadminder {
namespace {

volatile std::sig_atomic_t g_interrupts = 0;
volatile std::sig_atomic_t g_on_terminal = 0;

void OnInterrupt(int) {
  if (g_interrupts > 0) _exit(kExitInterrupted);
  g_interrupts = 1;
  // write() is safe in a signal handler; on a terminal the progress line is wiped first.
  static const char kWipe[] = "\r\x1b[K";
  static const char kNote[] = "tmind: 中断を要求しました (Ctrl-C をもう一度押すと即時終了)\n";
  if (g_on_terminal) {
    [[maybe_unused]] auto wiped = write(STDERR_FILENO, kWipe, sizeof kWipe - 1);
  }
  [[maybe_unused]] auto written = write(STDERR_FILENO, kNote, sizeof kNote - 1);
}

}  // namespace

void InstallInterruptHandler(bool on_terminal) {
  g_on_terminal = on_terminal ? 1 : 0;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // A logout (SIGHUP) or a service manager's stop (SIGTERM) ends the run as Ctrl-C does, so
  // the footer, the history and the settings are saved.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

bool InterruptRequested() { return g_interrupts != 0; }

void CliEventPump::PumpEvents() {
  if (InterruptRequested()) cancel_ = true;
  if (on_pump) on_pump();
}

bool CliEventPump::CancelRequested() const { return cancel_ || InterruptRequested(); }

void CliEventPump::Sleep(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (!CancelRequested()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) break;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kSleepSlice, end - now));
  }
}

}  // namespace threadminder
