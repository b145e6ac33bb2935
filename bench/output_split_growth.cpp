// Growth of a run's cost with the number of files it writes: 20,000 messages split by count into
// 20, 1,000 and 20,000 output files. Prints the CPU time per message of each and its ratio to
// the 20-file run (target for 20,000 files: at most 1.5).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "engine_harness.h"

namespace threadminder::bench {
namespace {

constexpr long long kMessages = 20000;
constexpr double kTargetRatio = 1.5;

std::map<long long, double>& PerMessage() {
  static std::map<long long, double> results;
  return results;
}

void BM_SplitRun(benchmark::State& state) {
  const long long files = state.range(0);
  BenchHome home;
  const std::u16string app_dir = home.app_dir();
  AppLocation where{app_dir, app_dir + u"record.dat"};
  QuietDialogs dialogs;
  NoWaitPump pump;
  SystemClock clock;
  NoShell shell;
  MemoryFetcher fetcher(MakePage());
  double cpu_seconds = 0;
  long long handled = 0;

  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(home.dir() / "out");
    std::filesystem::create_directory(home.dir() / "out");
    std::filesystem::remove(home.dir() / "record.dat");
    MainSettings form = BenchForm(home, kMessages);
    form.devide = true;
    form.devidekind = 0;
    form.devidecnt = FromUtf8(std::to_string(kMessages / files));
    HistoryStore history;
    RunHost host{dialogs, pump, clock, shell, fetcher, {}, {}};
    state.ResumeTiming();

    const double before = CpuSeconds();
    const RunSummary summary = HarvestRun(form, history, where, host);
    cpu_seconds += CpuSeconds() - before;
    handled += summary.messages_handled;
    if (summary.result != RunResult::Completed) state.SkipWithError("the run did not complete");
    if (static_cast<long long>(summary.files_written.size()) != files) {
      state.SkipWithError("the run wrote another number of files");
    }
  }
  const double per_message = handled > 0 ? cpu_seconds * 1e6 / static_cast<double>(handled) : 0;
  state.counters["cpu_us_per_message"] = per_message;
  PerMessage()[files] = per_message;
}
// What the file system alone asks for the same files: each message's bytes written with one
// pwrite, into a file created for every `files`-th message, no engine at all. The difference
// between its 20,000-file and 20-file figures is the least any writer pays per message for a
// file of its own, which bounds the ratio the run can reach.
std::map<long long, double>& FloorPerMessage() {
  static std::map<long long, double> results;
  return results;
}

void BM_CreateFilesFloor(benchmark::State& state) {
  const long long files = state.range(0);
  BenchHome home;
  const std::string bytes(600, 'x');  // about one message of the bench page
  double cpu_seconds = 0;
  long long written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(home.dir() / "out");
    std::filesystem::create_directory(home.dir() / "out");
    state.ResumeTiming();
    const double before = CpuSeconds();
    int fd = -1;
    off_t offset = 0;
    for (long long m = 0; m < kMessages; ++m) {
      if (m % (kMessages / files) == 0) {
        if (fd >= 0) close(fd);
        const std::string path =
            (home.dir() / "out" / ("log_" + std::to_string(m) + ".html")).string();
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        offset = 0;
      }
      if (fd < 0 || pwrite(fd, bytes.data(), bytes.size(), offset) < 0) {
        state.SkipWithError("a write failed");
      }
      offset += static_cast<off_t>(bytes.size());
    }
    if (fd >= 0) close(fd);
    cpu_seconds += CpuSeconds() - before;
    written += kMessages;
  }
  FloorPerMessage()[files] = written > 0 ? cpu_seconds * 1e6 / static_cast<double>(written) : 0;
}
BENCHMARK(BM_CreateFilesFloor)->Arg(20)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK(BM_SplitRun)
    ->Arg(20)
    ->Arg(1000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
}  // namespace threadminder::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& results = threadminder::bench::PerMessage();
  const auto base = results.find(20);
  if (base == results.end() || base->second <= 0) return 0;
  for (const auto& [files, micros] : results) {
    std::printf("%6lld files: %7.2f us CPU per message, ratio to 20 files %.2f\n", files, micros,
                micros / base->second);
  }
  if (const auto most = results.find(20000); most != results.end()) {
    const double ratio = most->second / base->second;
    std::printf("20,000 files against 20: %.2f (target <= %.1f: %s)\n", ratio,
                threadminder::bench::kTargetRatio,
                ratio <= threadminder::bench::kTargetRatio ? "met" : "not met");
    const auto& floor = threadminder::bench::FloorPerMessage();
    if (floor.contains(20) && floor.contains(20000)) {
      const double extra = floor.at(20000) - floor.at(20);
      std::printf(
          "file system alone: %.2f us per message with 20 files, %.2f with 20,000: a file per "
          "message costs %.2f us more, so the run's ratio cannot fall below %.2f; beyond that "
          "the run adds %.2f us per message\n",
          floor.at(20), floor.at(20000), extra, (base->second + extra) / base->second,
          most->second - base->second - extra);
    }
  }
  return 0;
}
