// Growth of the history's costs with its size: load, find, sort and save of 1,000, 10,000 and
// 100,000 entries. Prints the CPU time per entry of each and its ratio to 1,000 entries (target
// at most 2), the memory an entry takes against its size in record.dat, and, given
// --tmind=PATH, the time `tmind history` takes on 100,000 entries (target under 1 s).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "history/history_store.h"
#include "text/cp932.h"

namespace threadminder::bench {
namespace {

namespace fs = std::filesystem;

class QuietDialogs : public Dialogs {
 public:
  void ShowMessage(std::u16string_view, DialogIcon, std::u16string_view) override {}
  bool AskYesNo(std::u16string_view, std::u16string_view) override { return false; }
  AbortRetryIgnore AskAbortRetryIgnore(std::u16string_view, DialogIcon,
                                       std::u16string_view) override {
    return AbortRetryIgnore::Abort;
  }
  std::optional<std::u16string> AskText(std::u16string_view, std::u16string_view,
                                        std::u16string_view) override {
    return std::nullopt;
  }
  void Beep() override {}
};

std::u16string Text(const std::string& utf8) { return FromUtf8(utf8); }

// Entries as runs make them: distinct topics, dates over two years (a few share a second).
HistoryStore MakeHistory(int count) {
  std::mt19937 random(static_cast<unsigned>(count));
  auto draw = [&](unsigned range) { return static_cast<unsigned>(random() % range); };
  HistoryStore store;
  for (int i = 0; i < count; ++i) {
    HistoryEntry e;
    const std::string n = std::to_string(i);
    const std::string last = std::to_string(100 + random() % 5000);
    char date[32];
    std::snprintf(date, sizeof date, "%04u/%02u/%02u %02u:%02u:%02u", 2025 + draw(2), 1 + draw(12),
                  1 + draw(28), draw(24), draw(60), draw(60));
    e.url1 = Text("http://board.example.jp/bbs/read?topic=" + n + "&mid=");
    e.from = u"1";
    e.to = Text(last);
    e.maxmsg = u"1";
    e.bbs_file = u"demo_board.bbs";
    e.out_file = u"html.out";
    e.outfile = Text("/home/user/.local/share/threadminder/data/topic" + n + ".html");
    e.topictofilename = u"0";
    e.createtitleindex = u"0";
    e.nooutblank = u"1";
    e.devide = u"0";
    e.devidekind = u"0";
    e.devidecnt = u"1000";
    e.file_seq = u"1";
    e.file_count = Text(last);
    e.devidedatekind = u"0";
    e.devidefilesize = u"1000";
    e.bbs_name = u"デモ掲示板";
    e.topic_title = u"【デモ】週末のおでかけ情報交換スレ その" + Text(n);
    e.last_msg_no = Text(last);
    e.last_date = Text(date);
    e.total_count = Text(last);
    e.total_seconds = Text(std::to_string(random() % 9000));
    if (i % 10 == 0) e.comment = u"あとで読む";
    store.Append(e);
  }
  return store;
}

struct Sample {
  fs::path folder;
  std::u16string path;  // record.dat holding the entries
  HistoryStore store;
};

// One record.dat per size, made once and kept until the program ends.
Sample& SampleOf(int count) {
  static std::map<int, Sample> samples;
  auto found = samples.find(count);
  if (found != samples.end()) return found->second;
  Sample sample;
  char pattern[] = "/tmp/tm-history-XXXXXX";
  sample.folder = mkdtemp(pattern);
  sample.path = FromUtf8((sample.folder / "record.dat").string());
  sample.store = MakeHistory(count);
  sample.store.SaveHistory(sample.path);
  return samples.emplace(count, std::move(sample)).first->second;
}

const SystemClock& Clock() {
  static const SystemClock clock;
  return clock;
}

// Freeing a large store is the allocator's work, not the operation's: it happens off the clock.
void DestroyUntimed(benchmark::State& state, HistoryStore& store) {
  state.PauseTiming();
  store = HistoryStore();
  state.ResumeTiming();
}

void BM_Load(benchmark::State& state) {
  Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  QuietDialogs dialogs;
  for (auto _ : state) {
    HistoryStore store;
    store.LoadHistory(sample.path, dialogs, Clock());
    if (store.size() != sample.store.size()) state.SkipWithError("entries lost");
    DestroyUntimed(state, store);
  }
}

void BM_Find(benchmark::State& state) {
  Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  HistoryEntry probe =
      sample.store.Entry(sample.store.size() - 1);  // found last: the whole list is read
  for (auto _ : state) benchmark::DoNotOptimize(sample.store.FindHistoryEntry(probe, true));
}

void BM_Sort(benchmark::State& state) {
  Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    HistoryStore store = sample.store;
    state.ResumeTiming();
    store.SortHistory(Clock());
    DestroyUntimed(state, store);
  }
}

void BM_Save(benchmark::State& state) {
  Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  const std::u16string path = FromUtf8((sample.folder / "saved.dat").string());
  for (auto _ : state) {
    if (!sample.store.SaveHistory(path)) state.SkipWithError("not saved");
  }
}

// Prints as usual and keeps each run's CPU time per iteration by name ("BM_Load/1000").
class PerEntryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        seconds_[run.benchmark_name()] = run.GetAdjustedCPUTime() / 1e3;  // reported in ms
      }
    }
  }
  // CPU seconds per entry of `operation` on `count` entries, or 0 when it did not run.
  double PerEntry(const std::string& operation, int count) const {
    const auto found = seconds_.find(operation + "/" + std::to_string(count));
    return found == seconds_.end() ? 0 : found->second / count;
  }

 private:
  std::map<std::string, double> seconds_;
};

#define TM_HISTORY_SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Load) TM_HISTORY_SIZES;
BENCHMARK(BM_Find) TM_HISTORY_SIZES;
BENCHMARK(BM_Sort) TM_HISTORY_SIZES;
BENCHMARK(BM_Save) TM_HISTORY_SIZES;

// Heap bytes the loaded entries hold, per entry, against record.dat's bytes per entry.
void ReportMemory(int count) {
  Sample& sample = SampleOf(count);
  QuietDialogs dialogs;
  // Small blocks come from the heap, large ones (the entries' array) are mapped on their own.
  auto held = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };
  const std::size_t before = held();
  HistoryStore store;
  store.LoadHistory(sample.path, dialogs, Clock());
  const std::size_t after = held();
  const double in_memory = static_cast<double>(after - before) / count;
  const double in_file = static_cast<double>(fs::file_size(sample.folder / "record.dat")) / count;
  std::printf("memory per entry at %d entries: %.0f bytes (record.dat: %.0f bytes; ratio %.2f)\n",
              count, in_memory, in_file, in_memory / in_file);
}

// `tmind --home FOLDER history` on the sample of `count` entries: CPU (user + sys) and wall.
void ReportListCommand(const char* tmind, int count) {
  Sample& sample = SampleOf(count);
  std::fflush(stdout);  // the child must not print what this process has buffered
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    const std::string home = sample.folder.string();
    execl(tmind, tmind, "--home", home.c_str(), "history", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &end);
  const double wall = static_cast<double>(end.tv_sec - start.tv_sec) +
                      static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::printf(
      "tmind history on %d entries: %.3f s wall, %.3f s CPU, %.0f MB at most, exit %d "
      "(target < 1 s: %s)\n",
      count, wall, cpu, static_cast<double>(usage.ru_maxrss) / 1024,
      WIFEXITED(status) ? WEXITSTATUS(status) : -1,
      wall < 1 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "met" : "not met");
}

}  // namespace
}  // namespace threadminder::bench

int main(int argc, char** argv) {
  // Freed memory stays in the process at every size, as it does at 1,000 entries anyway:
  // otherwise only the large sizes pay the kernel for fresh pages on every iteration, a cost of
  // the benchmark's loop and not of the history (a real process pays it once, at any size).
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  const char* tmind = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--tmind=", 8) == 0) {
      tmind = argv[i] + 8;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  threadminder::bench::PerEntryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  for (const char* operation : {"load", "find", "sort", "save"}) {
    const std::string name =
        std::string("BM_") + static_cast<char>(operation[0] - 'a' + 'A') + (operation + 1);
    const double small = reporter.PerEntry(name, 1000);
    const double large = reporter.PerEntry(name, 100000);
    if (small <= 0 || large <= 0) continue;
    const double ratio = large / small;
    std::printf(
        "%-5s per entry: %8.1f ns at 1,000, %8.1f ns at 100,000: ratio %.2f (target <= 2: %s)\n",
        operation, small * 1e9, large * 1e9, ratio, ratio <= 2 ? "met" : "not met");
  }
  threadminder::bench::ReportMemory(100000);
  if (tmind != nullptr) threadminder::bench::ReportListCommand(tmind, 100000);
  for (int count : {1000, 10000, 100000}) {
    std::error_code ignored;
    std::filesystem::remove_all(threadminder::bench::SampleOf(count).folder, ignored);
  }
  return 0;
}
