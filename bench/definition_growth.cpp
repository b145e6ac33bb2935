// Growth of filling the board and output type lists with the number of definition files in the
// home folder: 1 and 1,000 of each kind. Prints the CPU time per file and the ratio of the two
// (target at most 2).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "app/definition_lists.h"
#include "engine_harness.h"

namespace threadminder::bench {
namespace {

namespace fs = std::filesystem;

// A home holding `count` board definitions and `count` output types.
class DefinitionHome {
 public:
  // Fills a fresh temporary folder with `count` board files (board0.bbs, board1.bbs, …) and
  // `count` output types (type0.out, …), all with the same content, so each list should come back
  // with exactly `count` entries; mkdtemp writes the folder's name into `pattern` in place.
  explicit DefinitionHome(int count) {
    char pattern[] = "/tmp/tm-defs-XXXXXX";
    dir_ = mkdtemp(pattern);
    const std::string board = BoardFile();
    const std::string output = OutputFile();
    for (int i = 0; i < count; ++i) {
      WriteFile(dir_ / ("board" + std::to_string(i) + ".bbs"), board);
      WriteFile(dir_ / ("type" + std::to_string(i) + ".out"), output);
    }
  }
  // The error_code form of remove_all is used so that a failed removal in the destructor reports
  // nothing and throws nothing.
  ~DefinitionHome() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // Ends in a slash because callers add file names such as tmind.ini straight onto it.
  std::u16string app_dir() const { return FromUtf8(dir_.string()) + u"/"; }

 private:
  fs::path dir_;
};

// A function-local static keyed by file count: the benchmark fills it during each run, and main
// reads it after every run has finished.
std::map<long long, double>& PerFile() {
  static std::map<long long, double> results;
  return results;
}

// Only process CPU time around the two list fills is summed, so the benchmark loop's own work
// stays out of the per-file figure.
void BM_FillDefinitionLists(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  DefinitionHome home(count);
  const std::u16string app_dir = home.app_dir();
  const std::u16string settings = app_dir + u"tmind.ini";
  double cpu = 0;
  for (auto _ : state) {
    const double before = CpuSeconds();
    const auto boards = FillBoardList(app_dir, settings);
    const auto outputs = FillOutputList(app_dir, settings);
    cpu += CpuSeconds() - before;
    if (static_cast<int>(boards.entries.size()) != count) state.SkipWithError("boards missing");
    benchmark::DoNotOptimize(outputs);
  }
  // Each iteration reads `count` boards and `count` output types, hence the 2 × count; for
  // example, 0.6 s over 3 iterations at count 1000 gives 0.6 / 3 / 2000 = 100 µs per file.
  const double per_file = cpu / static_cast<double>(state.iterations()) / (2.0 * count);
  state.counters["us_per_file"] = per_file * 1e6;
  PerFile()[count] = per_file;
}
BENCHMARK(BM_FillDefinitionLists)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace threadminder::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& results = threadminder::bench::PerFile();
  const auto one = results.find(1);
  const auto many = results.find(1000);
  // When either size did not run (for example, because it was filtered out) or the one-file figure
  // is zero, no ratio is printed and the exit code stays 0.
  if (one == results.end() || many == results.end() || one->second <= 0) return 0;
  const double ratio = many->second / one->second;
  std::printf(
      "definition files: %.1f us per file with 1, %.1f us with 1,000: ratio %.2f (target <= 2: "
      "%s)\n",
      one->second * 1e6, many->second * 1e6, ratio, ratio <= 2 ? "met" : "not met");
  return 0;
}
