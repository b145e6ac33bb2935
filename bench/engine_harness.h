// What the engine benchmarks share: a board of 6 KB EUC-JP pages served from memory, a board
// definition with ten items, an output type, quiet seams and CPU-time and memory readings.
#pragma once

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

namespace threadminder::bench {

// Converts UTF-8 text into the encoding `to`, allowing four output bytes per input byte and then
// cutting the string to the bytes actually written; for example, 10 input bytes give a 40-byte
// buffer, and if 8 are written, 32 are left, so the result keeps 8.
inline std::string Convert(const std::string& utf8, const char* to) {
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

// Each \n becomes \r\n before the text is converted to CP932, so definition files are stored in
// CRLF form; binary mode keeps those bytes exactly as they are.
inline void WriteFile(const std::filesystem::path& path, const std::string& utf8_text) {
  std::string crlf;
  for (char c : utf8_text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::ofstream(path, std::ios::binary) << Convert(crlf, "CP932");
}

// A board page of about 6 KB: ten items among filler markup, in EUC-JP.
inline std::string MakePage() {
  // Each of the ten items sits between <name> and </name>, the same markers BoardFile gives as
  // bf_from and af_from, so every item is found on every page.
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
  // The size is measured after conversion, because the EUC-JP length differs from the UTF-8
  // length; filler paragraphs are added until the page plus its closing tail reaches at least
  // 6,144 bytes.
  while (Convert(page + tail, "EUC-JP").size() < 6 * 1024) {
    page += "<p>余白の文章が続きます。これは埋め草の段落です。</p>\n";
  }
  return Convert(page + tail, "EUC-JP");
}

// The tag names follow the same order as MakePage, and item i+1 gets attr <@Ii>, so the ten items
// match item_cnt=10 and the output template can refer to them by those numbers.
inline std::string BoardFile() {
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

inline std::string OutputFile() {
  return "[basic]\nname=Bench\nmark=html\n"
         "[html1]\n<html><body><@SYS_CR><@SYS_LF>\n"
         "[html2]\n<dt><@SYS_MSG_NUM> <@I1> <@I3> <@I4></dt><dd><@I2></dd><@SYS_CR><@SYS_LF>\n"
         "[html3]\n</body></html>\n";
}

// Every question is answered with no, abort or no text, and messages are dropped, so a run never
// stops to wait for a user.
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

// Waits return at once and cancellation is never requested, so any pauses or retries inside a run
// take no time.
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

// Every URL returns the same stored page, so every message number gets identical content without
// any network access.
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

// The second field of /proc/self/statm is the number of resident pages; multiplied by the page
// size it gives the resident set, for example 2,560 × 4,096 bytes = 10 MB. The result is 0 when
// the file cannot be opened or read.
inline double ResidentMegabytes() {
  long pages_total = 0, pages_resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages_total, &pages_resident) != 2) pages_resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(pages_resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

// CPU time of the whole process across all its threads, in seconds.
inline double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A fresh folder holding bench.bbs and bench.out, removed at the end unless TM_BENCH_KEEP is set.
class BenchHome {
 public:
  // Lays out the folder a run expects: an out/ subfolder for the output, plus bench.bbs and
  // bench.out written in CRLF CP932.
  BenchHome() {
    char pattern[] = "/tmp/tm-bench-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::filesystem::create_directory(dir_ / "out");
    WriteFile(dir_ / "bench.bbs", BoardFile());
    WriteFile(dir_ / "bench.out", OutputFile());
  }
  ~BenchHome() {
    if (std::getenv("TM_BENCH_KEEP") == nullptr) {
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    } else {
      std::printf("kept %s\n", dir_.c_str());
    }
  }
  // Copying is deleted so that no two objects ever remove the same folder.
  BenchHome(const BenchHome&) = delete;
  BenchHome& operator=(const BenchHome&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::u16string app_dir() const { return FromUtf8(dir_.string()) + u"/"; }

 private:
  std::filesystem::path dir_;
};

// The form of a run of messages 1..`messages` into out/log.html of `home`, one file.
inline MainSettings BenchForm(const BenchHome& home, long long messages) {
  // The run covers messages 1 to `messages`, with maxmsg off, and writes its output under the
  // home's out/ folder; the board and output entries name the two files that BenchHome writes.
  MainSettings form;
  form.url1 = u"http://board.test/read?mid=";
  form.from = u"1";
  form.to = FromUtf8(std::to_string(messages));
  form.maxmsg = false;
  form.topictofilename = false;
  form.outfile = home.app_dir() + u"out/log.html";
  form.timeout = u"15";
  form.retry = u"100";
  form.devidecnt = u"1000";
  form.devidefilesize = u"1000";
  form.board = {u"bench.bbs", u"Bench board", u"", u"", u"mid", u"1"};
  form.output = {u"bench.out", u"Bench", u"html"};
  return form;
}

}  // namespace threadminder::bench
