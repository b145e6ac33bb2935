// A whole harvest run of 5,000 messages over an in-memory board: speed per message and whether
// memory stays flat as the run goes on.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "harvest/harvest_run.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

constexpr long long kMessages = 5000;

std::string Convert(const std::string& utf8, const char* to) {
  iconv_t cd = iconv_open(to, "UTF-8");
  std::string out(utf8.size() * 4, '\0');
  char* in_ptr = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* out_ptr = out.data();
  size_t out_left = out.size();
  iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

void WriteFile(const std::filesystem::path& path, const std::string& utf8_text) {
  std::string crlf;
  for (char c : utf8_text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::ofstream(path, std::ios::binary) << Convert(crlf, "CP932");
}

// A board page of about 6 KB: ten items among filler markup, in EUC-JP.
std::string MakePage() {
  std::string page = "<html><head><title>掲示板</title></head><body>";
  const char* names[] = {"t", "s", "b", "d", "a", "m", "n", "r", "x", "y"};
  for (const char* name : names) {
    page += "<div class=\"" + std::string(name) + "\">";
    page += std::string("<") + name + ">";
    page += "日本語のメッセージ本文です。ＡＢＣ abc 123 ";
    page += std::string("</") + name + ">";
    page += "</div>\n";
  }
  page += "<max>5000</max>";
  const std::string tail = "</body></html>";
  while (Convert(page + tail, "EUC-JP").size() < 6 * 1024) {
    page += "<p>余白の文章が続きます。これは埋め草の段落です。</p>\n";
  }
  return Convert(page + tail, "EUC-JP");
}

std::string BoardFile() {
  std::string text =
      "[basic]\nname=Bench board\nmsgstr=mid\ncharchange=0\nitem_cnt=10\nbusy=BUSYBUSY\n";
  const char* names[] = {"t", "s", "b", "d", "a", "m", "n", "r", "x", "y"};
  const char* item_names[] = {"タイトル", "題名", "本文",   "投稿年月日", "著者",
                              "メール",   "番号", "返信先", "その他1",    "その他2"};
  for (int i = 0; i < 10; ++i) {
    text += "[item" + std::to_string(i + 1) + "]\nname=" + item_names[i] + "\nbf_from=<" +
            names[i] + ">\naf_from=</" + names[i] + ">\nattr=<@I" + std::to_string(i) + ">\n";
  }
  text += "changeword_cnt=0\n";
  return text;
}

std::string OutputFile() {
  return "[basic]\nname=Bench\nmark=html\n"
         "[html1]\n<html><body><@SYS_CR><@SYS_LF>\n"
         "[html2]\n<dt><@SYS_MSG_NUM> <@I1> <@I3> <@I4></dt><dd><@I2></dd><@SYS_CR><@SYS_LF>\n"
         "[html3]\n</body></html>\n";
}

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

class NoWaitPump : public EventPump {
 public:
  void PumpEvents() override {}
  bool CancelRequested() const override { return false; }
  void Sleep(std::chrono::milliseconds) override {}
};

class NoShell : public Shell {
 public:
  bool Open(std::u16string_view) override { return true; }
  bool OpenInEditor(std::u16string_view) override { return true; }
  bool OpenFolder(std::u16string_view) override { return true; }
};

class MemoryFetcher : public HttpFetcher {
 public:
  explicit MemoryFetcher(std::string page) : page_(std::move(page)) {}
  void SetAccessMode(ProxyMode) override {}
  void SetProxy(std::u16string) override {}
  void SetTimeoutSeconds(int) override {}
  FetchOutcome Fetch(const std::u16string&) override { return FetchData{page_}; }

 private:
  std::string page_;
};

double ResidentMegabytes() {
  long pages_total = 0, pages_resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages_total, &pages_resident) != 2) pages_resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(pages_resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_HarvestRun5000(benchmark::State& state) {
  char pattern[] = "/tmp/tm-bench-XXXXXX";
  std::filesystem::path dir = mkdtemp(pattern);
  WriteFile(dir / "bench.bbs", BoardFile());
  WriteFile(dir / "bench.out", OutputFile());
  std::u16string app_dir = FromUtf8(dir.string()) + u"/";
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
    std::filesystem::remove(dir / "log.html");
    std::filesystem::remove(dir / "record.dat");
    MainSettings form;
    form.url1 = u"http://board.test/read?mid=";
    form.from = u"1";
    form.to = FromUtf8(std::to_string(kMessages));
    form.maxmsg = false;
    form.topictofilename = false;
    form.outfile = app_dir + u"log.html";
    form.timeout = u"15";
    form.retry = u"100";
    form.devidecnt = u"1000";
    form.devidefilesize = u"1000";
    form.board = {u"bench.bbs", u"Bench board", u"", u"", u"mid", u"1"};
    form.output = {u"bench.out", u"Bench", u"html"};
    HistoryStore history;
    RunHost host{dialogs, pump, clock, shell, fetcher, {}, [&](const RunProgress& progress) {
                   if (progress.done_count == 100) rss_at_100 = ResidentMegabytes();
                 }};
    state.ResumeTiming();

    double cpu_before = CpuSeconds();
    RunSummary summary = HarvestRun(form, history, where, host);
    cpu_seconds += CpuSeconds() - cpu_before;
    handled += summary.messages_handled;
    if (summary.result != RunResult::Completed) state.SkipWithError("the run did not complete");
    rss_at_end = ResidentMegabytes();
    state.counters["output_kb"] =
        static_cast<double>(std::filesystem::file_size(dir / "log.html")) / 1024;
  }
  state.counters["messages_per_s"] =
      benchmark::Counter(static_cast<double>(handled), benchmark::Counter::kIsRate);
  state.counters["cpu_us_per_message"] = handled > 0 ? cpu_seconds * 1e6 / handled : 0;
  state.counters["page_bytes"] = static_cast<double>(page_bytes);
  state.counters["rss_mb_at_100"] = rss_at_100;
  state.counters["rss_mb_at_5000"] = rss_at_end;
  state.counters["rss_growth_mb"] = rss_at_end - rss_at_100;
  std::printf(
      "resident set: %.1f MB after 100 messages, %.1f MB after %lld (growth %.1f MB, "
      "limit 5 MB)\n",
      rss_at_100, rss_at_end, kMessages, rss_at_end - rss_at_100);
  if (std::getenv("TM_BENCH_KEEP") == nullptr)
    std::filesystem::remove_all(dir);
  else
    std::printf("kept %s\n", dir.c_str());
}
BENCHMARK(BM_HarvestRun5000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace threadminder

BENCHMARK_MAIN();
