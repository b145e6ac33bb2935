// Growth of the per-message path: a 2 MB page against the 6 KB one (CPU per page byte should
// stay within 2x: no step may be quadratic in the page), and the resident set over a run of
// 20,000 messages (flat: nothing may pile up per message).
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine_harness.h"

namespace threadminder::bench {
namespace {

// The 6 KB page with its body item grown until the page holds about `bytes` in EUC-JP.
std::string GrownPage(std::size_t bytes) {
  const std::string line = "長い本文の一行です。ＡＢＣ abc 123 &gt;&gt;12<br>";
  const std::size_t line_bytes = Convert(line, "EUC-JP").size();
  std::string body;
  for (std::size_t size = 0; size + line_bytes < bytes - 2048; size += line_bytes) body += line;
  std::string page = "<html><head><title>掲示板</title></head><body>";
  const char* names[] = {"t", "s", "b", "d", "a", "m", "n", "r", "x", "y"};
  for (const char* name : names) {
    page += std::string("<div><") + name + ">";
    page += std::string(name) == "b" ? body : "日本語のメッセージ本文です。";
    page += std::string("</") + name + "></div>\n";
  }
  return Convert(page + "<max>5000</max></body></html>", "EUC-JP");
}

struct RunFigures {
  double cpu_seconds = 0;
  long long handled = 0;
  double rss_at_100 = 0;
  double rss_at_end = 0;
};

RunFigures RunMessages(const std::string& page, long long messages) {
  BenchHome home;
  const std::u16string app_dir = home.app_dir();
  AppLocation where{app_dir, app_dir + u"record.dat"};
  QuietDialogs dialogs;
  NoWaitPump pump;
  SystemClock clock;
  NoShell shell;
  MemoryFetcher fetcher(page);
  MainSettings form = BenchForm(home, messages);
  HistoryStore history;
  RunFigures figures;
  RunHost host{dialogs, pump, clock, shell, fetcher, {}, [&](const RunProgress& progress) {
                 if (progress.done_count == 100) figures.rss_at_100 = ResidentMegabytes();
               }};
  const double before = CpuSeconds();
  RunSummary summary = HarvestRun(form, history, where, host);
  figures.cpu_seconds = CpuSeconds() - before;
  figures.handled = summary.messages_handled;
  figures.rss_at_end = ResidentMegabytes();
  if (summary.result != RunResult::Completed) std::printf("the run did not complete\n");
  return figures;
}

}  // namespace
}  // namespace threadminder::bench

int main() {
  using namespace threadminder::bench;
  const std::string small = MakePage();
  const std::string large = GrownPage(2000000);  // about the largest page a fetch accepts
  const RunFigures small_run = RunMessages(small, 2000);
  const RunFigures large_run = RunMessages(large, 20);
  const double small_per_byte =
      small_run.cpu_seconds / static_cast<double>(small_run.handled * small.size());
  const double large_per_byte =
      large_run.cpu_seconds / static_cast<double>(large_run.handled * large.size());
  std::printf("page of %zu bytes: %.1f us per message, %.2f ns per byte\n", small.size(),
              small_run.cpu_seconds * 1e6 / static_cast<double>(small_run.handled),
              small_per_byte * 1e9);
  std::printf("page of %zu bytes: %.1f ms per message, %.2f ns per byte\n", large.size(),
              large_run.cpu_seconds * 1e3 / static_cast<double>(large_run.handled),
              large_per_byte * 1e9);
  const double ratio = large_per_byte / small_per_byte;
  std::printf("CPU per byte, 2 MB page / 6 KB page: %.2f (within 2x: %s)\n", ratio,
              ratio <= 2 ? "yes" : "no");

  const RunFigures long_run = RunMessages(small, 20000);
  const double growth = long_run.rss_at_end - long_run.rss_at_100;
  std::printf(
      "resident set over 20,000 messages: %.1f MB after 100, %.1f MB after %lld "
      "(growth %.1f MB, limit 5 MB: %s)\n",
      long_run.rss_at_100, long_run.rss_at_end, long_run.handled, growth,
      growth <= 5 ? "met" : "not met");
  return 0;
}
