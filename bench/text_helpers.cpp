// Text helpers on a 2,000,000-byte page, each measured beside a baseline of one memmem pass
// plus one iconv pass over the same bytes. After the runs the program prints each helper's
// time as a ratio of the baseline ("ratio X.XX"); the aim is at most 3.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "text/cp932.h"
#include "text/japanese_convert.h"
#include "text/search.h"

namespace threadminder {
namespace {

constexpr std::size_t kPageBytes = 2000000;

std::string Iconv(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out(in.size() * 4 + 16, '\0');
  char* in_ptr = const_cast<char*>(in.data());
  std::size_t in_left = in.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

// A message board page in EUC-JP: many short messages with links, markup, comments and
// half-width katakana.
const std::string& PageBytes() {
  static const std::string page = [] {
    const std::string block = Iconv(
        "EUC-JP", "UTF-8",
        "<dt>123 名前：<a href=\"mailto:sage\">名無しさん</a> 投稿日：2001/02/03(土) 12:34"
        "<dd> 本文のテキストです。<br>ｶﾀｶﾅもあります<br><a href=\"http://example.jp/\">リンク</a>"
        " <!-- comment --> end<br>\n");
    std::string bytes = "<html><head><title>thread</title></head><body>\n";
    while (bytes.size() + block.size() <= kPageBytes) bytes += block;
    bytes.append(kPageBytes - bytes.size(), 'x');
    return bytes;
  }();
  return page;
}

const std::u16string& PageText() {
  static const std::u16string text = EucToSjis(PageBytes());
  return text;
}

void BM_Baseline(benchmark::State& state) {
  const std::string& bytes = PageBytes();
  iconv_t cd = iconv_open("UTF-16LE", "EUC-JP");
  std::vector<char> out(bytes.size() * 2 + 16);
  for (auto _ : state) {
    std::size_t found = 0;
    const char* p = bytes.data();
    const char* end = bytes.data() + bytes.size();
    while (const void* hit = memmem(p, static_cast<std::size_t>(end - p), "<dt>", 4)) {
      ++found;
      p = static_cast<const char*>(hit) + 1;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in_ptr = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(out_ptr);
  }
  iconv_close(cd);
}
BENCHMARK(BM_Baseline)->Unit(benchmark::kMillisecond);

void BM_FindNthFromBack(benchmark::State& state) {
  const std::u16string& text = PageText();
  for (auto _ : state) benchmark::DoNotOptimize(FindNth(text, u"<dt>", -10000));
}
BENCHMARK(BM_FindNthFromBack)->Unit(benchmark::kMillisecond);

void BM_FindNthFromFront(benchmark::State& state) {
  const std::u16string& text = PageText();
  for (auto _ : state) benchmark::DoNotOptimize(FindNth(text, u"<dt>", 10000));
}
BENCHMARK(BM_FindNthFromFront)->Unit(benchmark::kMillisecond);

void BM_FindFirst(benchmark::State& state) {
  const std::u16string& text = PageText();
  // The forward twin of BM_FindLast: the marker is only at the back.
  for (auto _ : state) benchmark::DoNotOptimize(FindNth(text, u"xxxxxxx", 1));
}
BENCHMARK(BM_FindFirst)->Unit(benchmark::kMillisecond);

void BM_FindLast(benchmark::State& state) {
  const std::u16string& text = PageText();
  // The marker sits only at the front, so the search runs back over the whole page.
  for (auto _ : state) benchmark::DoNotOptimize(FindLast(text, u"<title>"));
}
BENCHMARK(BM_FindLast)->Unit(benchmark::kMillisecond);

void BM_ReplaceAll(benchmark::State& state) {
  const std::u16string& text = PageText();
  for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll(text, u"<br>", u"\r\n"));
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond);

void BM_ReplaceAllIgnoreCase(benchmark::State& state) {
  const std::u16string& text = PageText();
  for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll(text, u"<BR>", u"\r\n", true));
}
BENCHMARK(BM_ReplaceAllIgnoreCase)->Unit(benchmark::kMillisecond);

void BM_EucToSjisAndDecode(benchmark::State& state) {
  const std::string& bytes = PageBytes();
  for (auto _ : state) benchmark::DoNotOptimize(EucToSjis(bytes));
}
BENCHMARK(BM_EucToSjisAndDecode)->Unit(benchmark::kMillisecond);

void BM_StripMarkup(benchmark::State& state) {
  const std::u16string& text = PageText();
  for (auto _ : state) benchmark::DoNotOptimize(StripMarkup(text));
}
BENCHMARK(BM_StripMarkup)->Unit(benchmark::kMillisecond);

void BM_RemoveLinks(benchmark::State& state) {
  const std::u16string& text = PageText();
  for (auto _ : state) benchmark::DoNotOptimize(RemoveLinks(text));
}
BENCHMARK(BM_RemoveLinks)->Unit(benchmark::kMillisecond);

// Prints as usual and keeps each benchmark's CPU time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        // CPU time: the machine may be shared, and every helper runs on one thread.
        times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
      }
    }
  }
  const std::map<std::string, double>& times() const { return times_; }

 private:
  std::map<std::string, double> times_;
};

}  // namespace
}  // namespace threadminder

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  threadminder::PageText();  // build the page outside the timings
  threadminder::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto& times = reporter.times();
  auto base = times.find("BM_Baseline");
  if (base == times.end() || base->second <= 0) return 0;
  int over = 0;
  for (const auto& [name, time] : times) {
    if (name == "BM_Baseline") continue;
    double ratio = time / base->second;
    if (ratio > 3.0) ++over;
    std::printf("%-28s ratio %.2f\n", name.c_str(), ratio);
  }
  std::printf("%s\n",
              over == 0 ? "all within 3x of the baseline" : "some above 3x of the baseline");
  // The backward search against the forward one over the same stretch (target at most 2).
  const std::pair<const char*, const char*> pairs[] = {
      {"BM_FindNthFromBack", "BM_FindNthFromFront"}, {"BM_FindLast", "BM_FindFirst"}};
  for (const auto& [back, front] : pairs) {
    const auto b = times.find(back);
    const auto f = times.find(front);
    if (b == times.end() || f == times.end() || f->second <= 0) continue;
    const double ratio = b->second / f->second;
    std::printf("%s against %s: %.2f (target <= 2: %s)\n", back, front, ratio,
                ratio <= 2 ? "met" : "not met");
  }
  return 0;
}
