// A whole harvest run of 5,000 messages over an in-memory board: CPU time per message (target:
// at most 15 µs for a 6 KB EUC-JP page with ten items) and whether memory stays flat as the run
// goes on.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "engine_harness.h"

namespace threadminder::bench {
namespace {

constexpr long long kMessages = 5000;
constexpr double kTargetMicroseconds = 15;

// The home, the fetcher and the seams are shared by all iterations; each iteration first clears
// the previous output and record.dat off the clock, so every run starts from the same files.
void BM_HarvestRun5000(benchmark::State& state) {
  BenchHome home;
  const std::u16string app_dir = home.app_dir();
  AppLocation where{app_dir, app_dir + u"record.dat"};

  QuietDialogs dialogs;
  NoWaitPump pump;
  SystemClock clock;
  NoShell shell;
  const std::string page = MakePage();
  const std::size_t page_bytes = page.size();
  MemoryFetcher fetcher(page);
  double rss_at_100 = 0;
  double rss_at_end = 0;
  double cpu_seconds = 0;
  long long handled = 0;

  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(home.dir() / "out" / "log.html");
    std::filesystem::remove(home.dir() / "record.dat");
    MainSettings form = BenchForm(home, kMessages);
    HistoryStore history;
    // The progress callback takes one resident-set reading when 100 messages are done, which is
    // the baseline the end reading is compared against.
    RunHost host{dialogs, pump, clock, shell, fetcher, {}, [&](const RunProgress& progress) {
                   if (progress.done_count == 100) rss_at_100 = ResidentMegabytes();
                 }};
    state.ResumeTiming();

    double cpu_before = CpuSeconds();
    RunSummary summary = HarvestRun(form, history, where, host);
    cpu_seconds += CpuSeconds() - cpu_before;
    handled += summary.messages_handled;
    if (summary.result != RunResult::Completed) state.SkipWithError("the run did not complete");
    // This is overwritten on every iteration, so the figure reported is the one from the last run.
    rss_at_end = ResidentMegabytes();
    state.counters["output_kb"] =
        static_cast<double>(std::filesystem::file_size(home.dir() / "out" / "log.html")) / 1024;
  }
  // With Iterations(3), handled is 15,000; for example, 0.15 s of CPU then gives 0.15 × 1e6 /
  // 15,000 = 10 µs per message.
  const double per_message = handled > 0 ? cpu_seconds * 1e6 / static_cast<double>(handled) : 0;
  // kIsRate divides the handled count by the benchmark's measured time, turning it into messages
  // per second.
  state.counters["messages_per_s"] =
      benchmark::Counter(static_cast<double>(handled), benchmark::Counter::kIsRate);
  state.counters["cpu_us_per_message"] = per_message;
  state.counters["page_bytes"] = static_cast<double>(page_bytes);
  state.counters["rss_mb_at_100"] = rss_at_100;
  state.counters["rss_mb_at_5000"] = rss_at_end;
  state.counters["rss_growth_mb"] = rss_at_end - rss_at_100;
  std::printf(
      "resident set: %.1f MB after 100 messages, %.1f MB after %lld (growth %.1f MB, "
      "limit 5 MB)\n",
      rss_at_100, rss_at_end, kMessages, rss_at_end - rss_at_100);
  std::printf("engine CPU per message: %.1f us on a %zu-byte page (target <= %.0f us: %s)\n",
              per_message, page_bytes, kTargetMicroseconds,
              per_message <= kTargetMicroseconds ? "met" : "not met");
}
BENCHMARK(BM_HarvestRun5000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace threadminder::bench

BENCHMARK_MAIN();
