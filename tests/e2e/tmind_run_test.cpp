// Whole runs of tmind against tm-demo-board in a temporary home folder.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/section_file.h"
#include "demo_board_process.h"
#include "loopback_proxy.h"
#include "scoped_environment.h"
#include "support/temp_dir.h"
#include "text/cp932.h"
#include "text/kana_width.h"
#include "tmind_process.h"

namespace threadminder {
namespace {

using testing::DemoBoardDefinition;
using testing::DemoBoardProcess;
using testing::RunTmind;
using testing::SjisLines;
using testing::TempDir;
using testing::TmindResult;

// Each section holds one template: html1 opens every file with the topic title, html2 writes one
// line per message as number|subject|date|body, and html3 closes the file with END. Every message
// line thus follows a CRLF, which is why the tests search for "\r\n12|" to find message 12.
constexpr char16_t kTextOutput[] =
    u"[basic]\nname=テキスト\nmark=txt\n"
    u"[html1]\nTOPIC <@TITLE><@SYS_CR><@SYS_LF>\n"
    u"[html2]\n<@SYS_MSG_NUM>|<@SUBJECT>|<@DATE>|<@BODY><@SYS_CR><@SYS_LF>\n"
    u"[html3]\nEND<@SYS_CR><@SYS_LF>\n"
    u"[html1_idx]\nINDEX<@SYS_CR><@SYS_LF>\n"
    u"[html2_idx]\n<@SYS_MSG_NUM> <@SUBJECT>\n";

// The footer "END\r\n" is 5 bytes and is padded with 195 spaces to fill a 200-byte slot. Finished
// files end with this slot. A later run that appends overwrites the slot with 200 spaces and
// writes its messages after it, as the split and time-out tests check.
std::string FooterSlot() { return "END\r\n" + std::string(200 - 5, ' '); }

// A home folder with the demo board's definitions for the three page encodings and a text
// output type, and an output folder.
class TmindRun : public ::testing::Test {
 protected:
  // The three definitions differ only in the argument to DemoBoardDefinition, and each file is
  // named for the page encoding it is paired with in RunArgs.
  TmindRun() {
    home.Write("demo_euc.bbs", SjisLines(DemoBoardDefinition(0)));
    home.Write("demo_sjis.bbs", SjisLines(DemoBoardDefinition(1)));
    home.Write("demo_jis.bbs", SjisLines(DemoBoardDefinition(2)));
    home.Write("text.out", SjisLines(kTextOutput));
    std::filesystem::create_directories(home.path() / "out");
    std::filesystem::create_directories(home.path() / "data");  // not a first start
  }

  // The assertion only ends this helper. A test that calls it still goes on with a null or failed
  // board unless it stops on its own.
  void StartBoard(const std::vector<std::string>& args) {
    board = std::make_unique<DemoBoardProcess>(args);
    ASSERT_TRUE(board->ok()) << board->error();
  }

  // The saved settings of a fresh topic; `extra` adds or overrides options.
  std::vector<std::string> RunArgs(const std::vector<std::string>& extra,
                                   const std::string& encoding = "euc") {
    // The board's encoding is chosen twice, by the definition file and by the &enc= query in
    // --url2. For example, RunArgs({"--from", "1"}, "sjis") uses demo_sjis.bbs with "&enc=sjis".
    // The extra options are appended after the fixed ones.
    std::vector<std::string> args = {"--home",
                                     home.path().string(),
                                     "run",
                                     "--board",
                                     "demo_" + encoding + ".bbs",
                                     "--type",
                                     "text.out",
                                     "--url1",
                                     board->MessageUrl1(),
                                     "--url2",
                                     "&enc=" + encoding,
                                     "--proxy",
                                     "direct",
                                     "--timeout",
                                     "10",
                                     "--retry",
                                     "2",
                                     "--error",
                                     "ignore",
                                     "--no-topic-name"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  // Every run uses the shared scratch folder. A time-out is only a non-fatal failure, so the
  // result is still returned and the caller's checks still report what the run printed.
  // while_running receives tmind's pid, and the tests use it to watch the board and send signals.
  TmindResult Tmind(const std::vector<std::string>& args,
                    std::chrono::seconds limit = std::chrono::seconds(60),
                    const std::function<void(pid_t)>& while_running = {}) {
    TmindResult result = RunTmind(scratch, args, limit, while_running);
    EXPECT_FALSE(result.timed_out) << result.err;
    return result;
  }

  std::string Out(const std::string& name) const { return home.Read("out/" + name); }
  std::string OutPath(const std::string& name) const {
    return (home.path() / "out" / name).string();
  }
  // "(missing)" is the fallback, so a key that is absent shows as such and is not mixed up with an
  // empty value.
  std::u16string Setting(std::u16string_view key) const {
    return ReadKey(FromUtf8((home.path() / "tmind.ini").string()), u"main", key, u"(missing)");
  }
  // The fields of the history entries, as record.dat holds them (25 lines each).
  std::vector<std::vector<std::u16string>> History() const {
    // record.dat is Shift_JIS with CRLF line ends. Any text after the last CRLF is dropped.
    std::u16string text = DecodeSjis(home.Read("record.dat"));
    std::vector<std::u16string> lines;
    for (std::size_t start = 0, end; (end = text.find(u"\r\n", start)) != std::u16string::npos;
         start = end + 2)
      lines.push_back(text.substr(start, end - start));
    std::vector<std::vector<std::u16string>> entries;
    // If the first line is anything other than "3", the result is no entries at all, not a parse
    // of the lines that follow.
    if (lines.empty() || lines[0] != u"3") return entries;
    for (std::size_t i = 1; i + 25 <= lines.size(); i += 25)
      entries.emplace_back(lines.begin() + static_cast<long>(i),
                           lines.begin() + static_cast<long>(i + 25));
    return entries;
  }

  TempDir home;
  TempDir scratch;
  std::unique_ptr<DemoBoardProcess> board;
};

// Half-width katakana as the EUC-JP converter widens them.
std::u16string WidenedKana(std::u16string_view text) {
  // Each half-width katakana code point U+FF61..U+FF9F is mapped back to its single-byte value
  // 0xA1..0xDF for WidenKana. For example, U+FF76 gives 0xFF76 - 0xFF61 + 0xA1 = 0xB6.
  std::u16string out(text);
  for (char16_t& c : out)
    if (c >= 0xFF61 && c <= 0xFF9F) c = WidenKana(static_cast<unsigned char>(c - 0xFF61 + 0xA1));
  return out;
}

// The runs go in the order euc, sjis, jis into one home. The tmind.ini checks after the loop
// therefore see the jis run, and the history holds one entry per run.
TEST_F(TmindRun, EveryPageEncodingGivesTheSameOutput) {
  StartBoard({});
  for (std::string encoding : {"euc", "sjis", "jis"}) {
    TmindResult r = Tmind(RunArgs({"--from", "1", "--to", "12", "--split", "off", "--no-index",
                                   "--out", OutPath(encoding + ".txt")},
                                  encoding));
    EXPECT_EQ(r.status, 0) << encoding << "\n" << r.err;
    // The summary on standard output; nothing else there.
    EXPECT_TRUE(
        r.out.starts_with("messages written: 12\nmessages without items: 0 (deleted or "
                          "missing pages)\nfiles written: 1\nelapsed: "))
        << r.out;
    EXPECT_TRUE(r.out.ends_with(" s\nnext run starts at: 13\n")) << r.out;
    // Without a terminal: a line for the first message and for the last one before the
    // completion, which is the last line.
    EXPECT_NE(r.err.find("msg( 12 ) 取得中"), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.ends_with("取得完了\n")) << r.err;
    EXPECT_EQ(r.err.find("tmind:"), std::string::npos) << r.err;
  }
  const std::u16string euc = DecodeSjis(Out("euc.txt"));
  EXPECT_TRUE(euc.starts_with(
      u"TOPIC 【デモ】週末のおでかけ情報交換スレ\r\n1|週末のおでかけ情報を交換しましょう|"))
      << ToUtf8(euc.substr(0, 200));
  EXPECT_NE(euc.find(u"\r\n12|"), std::u16string::npos);
  EXPECT_NE(euc.find(u"カタカナ"), std::u16string::npos);  // message 5, widened
  EXPECT_TRUE(Out("euc.txt").ends_with(FooterSlot()));
  // The JIS and EUC-JP runs must give the same bytes. The Shift_JIS run may differ only in the
  // katakana that EUC-JP widens, which WidenedKana undoes before comparing.
  EXPECT_EQ(Out("jis.txt"), Out("euc.txt"));
  // Shift_JIS pages keep their half-width katakana; everything else is the same.
  const std::u16string sjis = DecodeSjis(Out("sjis.txt"));
  EXPECT_NE(sjis.find(u"ｶﾀｶﾅ"), std::u16string::npos);
  EXPECT_EQ(WidenedKana(sjis), euc);

  // Each run left the next start in tmind.ini and its topic in the history.
  EXPECT_EQ(Setting(u"from"), u"13");
  EXPECT_EQ(Setting(u"to"), u"13");
  EXPECT_EQ(Setting(u"bbs_file"), u"demo_jis.bbs");
  EXPECT_EQ(History().size(), 3u);

  TmindResult history = Tmind({"--home", home.path().string(), "history"});
  EXPECT_EQ(history.status, 0);
  // The history lists one line per entry, with tab-separated fields that include the title, the
  // range written and the output path.
  EXPECT_EQ(std::count(history.out.begin(), history.out.end(), '\n'), 3);
  EXPECT_NE(history.out.find("\t【デモ】週末のおでかけ情報交換スレ\t"), std::string::npos);
  EXPECT_NE(history.out.find("\t1..12\t" + OutPath("sjis.txt") + "\n"), std::string::npos);
}

// Board message 3 answers busy twice and message 5 once, so their request counts are one more than
// the busy answers. find equal to rfind proves that each message line was written exactly once
// despite the retries.
TEST_F(TmindRun, BusyPagesAreFetchedAgain) {
  StartBoard({"--busy", "3:2", "--busy", "5:1"});
  TmindResult r = Tmind(RunArgs({"--from", "1", "--to", "6", "--out", OutPath("busy.txt")}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(board->StatNumber("mid.3"), 3);
  EXPECT_EQ(board->StatNumber("mid.5"), 2);
  const std::string out = Out("busy.txt");
  for (int n = 1; n <= 6; ++n) {
    const std::string line = "\r\n" + std::to_string(n) + "|";
    EXPECT_NE(out.find(line), std::string::npos) << n;
    EXPECT_EQ(out.find(line), out.rfind(line)) << n;
  }
}

// Real two-second pauses between unusable answers: one test, kept short, one retry each (the
// ten retries and the giving up are shown with a fake pump). Message 3 first streams 20 MB,
// which counts as unusable like an empty answer.
TEST_F(TmindRun, EmptyOrOversizedAnswersAreRetried) {
  // Message 2 first answers empty and message 3 first streams an oversized body. Each is requested
  // twice, and the retry counter never reaches 2. Both count as unusable answers, and the retried
  // data is written once with the footer intact.
  StartBoard({"--empty", "2:1", "--oversized", "3:20000000:1"});
  TmindResult r = Tmind(RunArgs({"--from", "1", "--to", "4", "--out", OutPath("empty.txt")}),
                        std::chrono::seconds(120));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(board->StatNumber("mid.2"), 2);
  EXPECT_EQ(board->StatNumber("mid.3"), 2);
  EXPECT_NE(r.err.find("msg( 2 ) 取得中 - 原因不明のエラーにより再試行(1/10)\n"),
            std::string::npos);
  EXPECT_NE(r.err.find("msg( 3 ) 取得中 - 原因不明のエラーにより再試行(1/10)\n"),
            std::string::npos);
  EXPECT_EQ(r.err.find("再試行(2/10)"), std::string::npos) << r.err;
  const std::string out = Out("empty.txt");
  EXPECT_NE(out.find(EncodeSjis(u"\r\n3|紅葉の見頃について|")), std::string::npos);
  for (int n = 1; n <= 4; ++n) {
    const std::string line = "\r\n" + std::to_string(n) + "|";
    EXPECT_NE(out.find(line), std::string::npos) << n;
    EXPECT_EQ(out.find(line), out.rfind(line)) << n;
  }
  EXPECT_TRUE(out.ends_with(FooterSlot()));
  EXPECT_EQ(Setting(u"from"), u"5");
}

// Time-outs are retried --retry times; then --no aborts, and a later --yes run retries and
// appends after the blanked footer.
TEST_F(TmindRun, TimeOutsGoToTheErrorChoice) {
  // With --timeout 1 and --retry 1, the first run asks for message 3 twice, meets two time-outs,
  // and the --no answer to the error choice aborts with exit 4. from stays at 3, so the next run
  // starts with the message that failed.
  StartBoard({"--slow", "3:3000:4"});
  TmindResult aborted = Tmind(RunArgs({"--no", "--from", "1", "--to", "4", "--timeout", "1",
                                       "--retry", "1", "--out", OutPath("slow.txt")}));
  EXPECT_EQ(aborted.status, 4) << aborted.err;
  EXPECT_EQ(board->StatNumber("mid.3"), 2);
  EXPECT_NE(aborted.err.find("リトライ(1/1)"), std::string::npos) << aborted.err;
  EXPECT_NE(aborted.err.find("  -> 中止 (--no)"), std::string::npos) << aborted.err;
  const std::string first = Out("slow.txt");
  EXPECT_EQ(first.find("\r\n3|"), std::string::npos);
  EXPECT_EQ(Setting(u"from"), u"3");

  // Continues the topic from tmind.ini: no --from, no --to given again.
  TmindResult retried = Tmind({"--home", home.path().string(), "run", "--yes", "--to", "4"});
  EXPECT_EQ(retried.status, 0) << retried.err;
  EXPECT_EQ(board->StatNumber("mid.3"), 5);  // two time-outs, one Retry time-out, then data
  EXPECT_NE(retried.err.find("このファイルにデータを追加しますか？\n  -> はい (--yes)"),
            std::string::npos)
      << retried.err;
  EXPECT_NE(retried.err.find("  -> 再試行 (--yes, after 1 s)"), std::string::npos);
  const std::string second = Out("slow.txt");
  // The first file minus its last 200 bytes must be a prefix of the second. Those 200 bytes, which
  // held the footer, are now spaces, and message 3's line begins right at the old end of file,
  // with no CRLF before it.
  ASSERT_TRUE(second.starts_with(first.substr(0, first.size() - 200)));
  EXPECT_EQ(second.substr(first.size() - 200, 200), std::string(200, ' '));
  EXPECT_EQ(second.substr(first.size(), 2), "3|");
  EXPECT_TRUE(second.ends_with(FooterSlot()));
  ASSERT_EQ(History().size(), 1u);
  EXPECT_EQ(History()[0][20], u"4");  // last_msg_no
  EXPECT_EQ(History()[0][22], u"4");  // total_count over both runs
}

// The board starts with 5 messages and grows up to 9 while the run goes on. In --newest mode the
// run stops at 9, and StatNumber gives -1 for message 10 because it was never requested. The mode
// is saved as maxmsg=1.
TEST_F(TmindRun, NewestMessageModeFollowsAGrowingTopic) {
  StartBoard({"--messages", "5", "--grow-every", "2", "--grow-max", "9"});
  TmindResult r = Tmind(RunArgs({"--from", "1", "--newest", "--out", OutPath("grow.txt")}));
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string out = Out("grow.txt");
  EXPECT_NE(out.find("\r\n9|"), std::string::npos);
  EXPECT_EQ(out.find("\r\n10|"), std::string::npos);
  EXPECT_EQ(board->StatNumber("mid.10"), -1);  // never asked beyond the newest
  EXPECT_EQ(Setting(u"from"), u"10");
  EXPECT_EQ(Setting(u"maxmsg"), u"1");
  ASSERT_EQ(History().size(), 1u);
  EXPECT_EQ(History()[0][20], u"9");
}

TEST_F(TmindRun, ASecondRunContinuesTheSplitSeries) {
  StartBoard({});
  TmindResult first =
      Tmind(RunArgs({"--from", "1", "--to", "5", "--split", "count", "--split-count", "3",
                     "--index", "--out", OutPath("topic.txt")}));
  EXPECT_EQ(first.status, 0) << first.err;
  const std::string part2 = Out("topic_002.txt");
  EXPECT_TRUE(part2.ends_with(FooterSlot()));
  ASSERT_EQ(History().size(), 1u);
  EXPECT_EQ(History()[0][14], u"2");  // file_seq
  EXPECT_EQ(History()[0][15], u"2");  // file_count

  // The second run: from and the split settings come from tmind.ini and the history.
  TmindResult second =
      Tmind({"--home", home.path().string(), "run", "--no", "--to", "8", "--view"});
  EXPECT_EQ(second.status, 0) << second.err;
  // The page to read is the last line, after the summary.
  EXPECT_TRUE(second.out.starts_with("messages written: 3\n")) << second.out;
  EXPECT_TRUE(second.out.ends_with("next run starts at: 9\n" + OutPath("topic_index.html") + "\n"))
      << second.out;
  const std::string grown = Out("topic_002.txt");
  EXPECT_EQ(grown.substr(0, part2.size() - 200), part2.substr(0, part2.size() - 200));
  EXPECT_EQ(grown.substr(part2.size() - 200, 200), std::string(200, ' '));
  EXPECT_EQ(grown.substr(part2.size(), 2), "6|");
  EXPECT_TRUE(grown.ends_with(FooterSlot()));
  EXPECT_TRUE(Out("topic_003.txt").starts_with("TOPIC "));
  EXPECT_NE(Out("topic_003.txt").find("\r\n8|"), std::string::npos);
  // Each split part has its own index file, which opens with the INDEX header from the html1_idx
  // section.
  EXPECT_EQ(Out("topic_003_idx.txt").substr(0, 7), "INDEX\r\n");
  EXPECT_EQ(History().size(), 1u);
  EXPECT_EQ(History()[0][14], u"3");

  // --no put the index below the messages; `view` builds the pages again, asked the same way.
  const std::string list = Out("topic_list.html");
  // --no answered the layout question, so the message and index frames are stacked as rows. `view
  // --yes` answers the other way and rebuilds the frameset as columns.
  EXPECT_NE(list.find("<A HREF=\"topic_003.txt\" TARGET='message'>003</A> (<A "
                      "HREF=\"topic_003_idx.txt\" TARGET='index'>idx</A>)"),
            std::string::npos)
      << list;
  EXPECT_NE(Out("topic_index.html").find("ROWS=\"*,150\""), std::string::npos);
  TmindResult view = Tmind({"--home", home.path().string(), "view", "--yes"});
  EXPECT_EQ(view.status, 0) << view.err;
  EXPECT_EQ(view.out, OutPath("topic_index.html") + "\n");
  EXPECT_NE(Out("topic_index.html").find("<FRAMESET COLS=\"200,*\""), std::string::npos);
}

// --proxy reaches the fetcher: a named proxy carries every request (no_proxy does not bypass
// it), direct ignores http_proxy, system follows it.
TEST_F(TmindRun, ProxyModesFromTheCommandLine) {
  // http_proxy points at a loopback port with nothing listening, so any request that follows it
  // fails, while no_proxy at first exempts the board's host.
  StartBoard({});
  testing::ScopedProxyEnvironment environment;
  testing::LoopbackProxy proxy;
  ASSERT_TRUE(proxy.ok());
  environment.Set("http_proxy",
                  "http://127.0.0.1:" + std::to_string(testing::UnusedLoopbackPort()));
  environment.Set("no_proxy", "127.0.0.1,localhost");

  // A named proxy is used even though no_proxy lists the host. The proxy sees exactly one request
  // per message, and the mode is saved as proxy=2.
  TmindResult named =
      Tmind(RunArgs({"--from", "1", "--to", "3", "--proxy",
                     "127.0.0.1:" + std::to_string(proxy.port()), "--out", OutPath("named.txt")}));
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(proxy.requests(), 3);
  EXPECT_EQ(Setting(u"proxy"), u"2");

  TmindResult direct = Tmind(RunArgs({"--from", "1", "--to", "3", "--out", OutPath("direct.txt")}));
  EXPECT_EQ(direct.status, 0) << direct.err;
  EXPECT_EQ(proxy.requests(), 3);
  EXPECT_EQ(Out("direct.txt"), Out("named.txt"));

  // When no_proxy is cleared, system mode sends requests to the dead port, and the run aborts with
  // 4 after --no. Board message 1 was reached only by the named and direct runs, one request each,
  // which gives 2.
  environment.Set("no_proxy", "");
  TmindResult system = Tmind(RunArgs(
      {"--no", "--from", "1", "--to", "3", "--proxy", "system", "--out", OutPath("system.txt")}));
  EXPECT_EQ(system.status, 4) << system.err;
  EXPECT_EQ(board->StatNumber("mid.1"), 2);
}

// Message 6 stalls for 3 s on the board. SIGINT is sent once, as soon as the board has seen a
// request for it, so messages 1..5 are the only ones finished.
TEST_F(TmindRun, CtrlCEndsTheRunAsACancelledRun) {
  StartBoard({"--slow", "6:3000"});
  bool sent = false;
  TmindResult r = Tmind(RunArgs({"--from", "1", "--to", "20", "--out", OutPath("cut.txt")}),
                        std::chrono::seconds(60), [&](pid_t pid) {
                          if (!sent && board->StatNumber("mid.6") >= 1) {
                            kill(pid, SIGINT);
                            sent = true;
                          }
                        });
  ASSERT_TRUE(sent);
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("tmind: 処理を中断します。MSG:5まで処理しました。\n"), std::string::npos)
      << r.err;
  EXPECT_TRUE(r.err.ends_with("処理中断 MSG:5まで処理済み\n")) << r.err;
  const std::string out = Out("cut.txt");
  EXPECT_NE(out.find("\r\n5|"), std::string::npos);
  EXPECT_EQ(out.find("\r\n6|"), std::string::npos);
  // Even though it was cancelled, the run still closes the file with its footer slot and saves
  // message 5 as the last one, so the next run starts at 6.
  EXPECT_TRUE(out.ends_with(FooterSlot()));
  ASSERT_EQ(History().size(), 1u);
  EXPECT_EQ(History()[0][20], u"5");
  EXPECT_EQ(Setting(u"from"), u"6");
}

}  // namespace
}  // namespace threadminder
