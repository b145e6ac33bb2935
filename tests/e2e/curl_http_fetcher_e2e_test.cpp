// The libcurl HttpFetcher against tm-demo-board on 127.0.0.1.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "demo_board_process.h"
#include "harvest/curl_http_fetcher.h"
#include "loopback_proxy.h"
#include "scoped_environment.h"
#include "support/fake_seams.h"
#include "support/temp_dir.h"
#include "text/cp932.h"
#include "text/japanese_convert.h"
#include "text/search.h"

// posix_spawnp is given this, so child programs inherit the test process's environment.
extern char** environ;

namespace threadminder {
namespace {

using testing::DemoBoardProcess;
using testing::LoopbackProxy;
using testing::ScopedProxyEnvironment;

std::u16string Text(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Gives the bytes only for a FetchData outcome; every other kind becomes nullopt.
std::optional<std::string> BodyOf(const FetchOutcome& outcome) {
  if (const auto* data = std::get_if<FetchData>(&outcome)) return data->bytes;
  return std::nullopt;
}

// Empty for anything but FetchFailed, time-outs included.
std::u16string FailureText(const FetchOutcome& outcome) {
  if (const auto* failed = std::get_if<FetchFailed>(&outcome)) return failed->text;
  return u"";
}

// One board for the whole suite: 300 messages, a slow message 2, oversized messages 3..5, an
// empty message 6 and a busy message 9.
class FetcherTest : public ::testing::Test {
 protected:
  // Created before the first test and deleted after the last, so every test shares one board
  // process and its counters.
  static void SetUpTestSuite() {
    board_ = new DemoBoardProcess({"--slow", "2:20000", "--slow", "10:2500", "--oversized", "3",
                                   "--oversized", "4:2000001", "--oversized", "5:2000002",
                                   "--empty", "6", "--busy", "9:1000000"});
  }
  static void TearDownTestSuite() {
    delete board_;
    board_ = nullptr;
  }
  // Tests change the access mode and time-out, so both are set again before each test.
  void SetUp() override {
    ASSERT_TRUE(board_->ok()) << board_->error();
    fetcher_.SetAccessMode(ProxyMode::Direct);
    fetcher_.SetTimeoutSeconds(15);
  }

  std::u16string MessageUrl(long long mid, const std::string& tail = "") const {
    return Text(board_->MessageUrl1() + std::to_string(mid) + tail);
  }

  static DemoBoardProcess* board_;
  testing::FakeEventPump pump_;
  // pump_ is declared first, so it is built before the fetcher that points to it and destroyed
  // after it.
  CurlHttpFetcher fetcher_{&pump_};
};

DemoBoardProcess* FetcherTest::board_ = nullptr;

TEST_F(FetcherTest, EveryPageEncodingDecodesToTheSameText) {
  // Message 8 holds kanji, kana, a full-width tilde and half-width katakana.
  struct Case {
    const char* enc;
    int charchange;
    const char16_t* charset;
  };
  const Case cases[] = {
      {"euc", 0, u"EUC-JP"}, {"sjis", 1, u"Shift_JIS"}, {"jis", 2, u"ISO-2022-JP"}};
  std::vector<std::u16string> pages;
  for (const Case& c : cases) {
    const auto body = BodyOf(fetcher_.Fetch(MessageUrl(8, std::string("&enc=") + c.enc)));
    ASSERT_TRUE(body.has_value()) << c.enc;
    std::u16string page = DecodePage(*body, c.charchange);
    EXPECT_NE(page.find(u"charset=" + std::u16string(c.charset)), std::u16string::npos) << c.enc;
    // Swapping the charset name for one placeholder lets the three pages be compared as whole
    // texts.
    pages.push_back(ReplaceAll(page, c.charset, u"CHARSET"));
  }
  // EUC-JP and ISO-2022-JP carry the half-width kana as full-width ones; Shift_JIS keeps them.
  EXPECT_NE(pages[1].find(u"ｶﾀｶﾅで書かれた看板"), std::u16string::npos);
  // Once its half-width kana are widened, the Shift_JIS page must equal the EUC-JP page.
  EXPECT_EQ(ReplaceAll(pages[1], u"ｶﾀｶﾅ", u"カタカナ"), pages[0]);
  EXPECT_EQ(pages[2], pages[0]);
  EXPECT_NE(pages[0].find(u"<h1 class=\"topic\">【デモ】週末のおでかけ情報交換スレ</h1>"),
            std::u16string::npos);
  EXPECT_NE(pages[0].find(u"営業時間は十時\uFF5E十七時"), std::u16string::npos);
  EXPECT_NE(pages[0].find(u"<span class=\"newest\">300</span>"), std::u16string::npos);
}

TEST_F(FetcherTest, IdentifiesItselfAndAcceptsCompressedAnswers) {
  const auto body = BodyOf(fetcher_.Fetch(MessageUrl(1)));
  ASSERT_TRUE(body.has_value());
  // The page must start as plain text, so any compressed answer has already been decoded.
  EXPECT_EQ(body->rfind("<html>", 0), 0u);  // decoded, whatever the server compressed
  EXPECT_EQ(board_->StatText("last_user_agent"), "Threadminder/0.26");
  // The request must offer gzip in its Accept-Encoding header.
  EXPECT_NE(board_->StatText("last_accept_encoding").find("gzip"), std::string::npos);
}

TEST_F(FetcherTest, AnswersWithErrorStatusOrNoBodyAreData) {
  struct Case {
    long long mid;
    const char16_t* expected;  // in the decoded body; empty: the body is empty
  };
  const Case cases[] = {
      {6, u""}, {9, u"ただいま混雑しています"}, {999, u"メッセージ 999 は存在しません"}};
  for (const Case& c : cases) {
    const auto body = BodyOf(fetcher_.Fetch(MessageUrl(c.mid)));
    ASSERT_TRUE(body.has_value()) << c.mid;
    // An empty expected text, detected by its first character being NUL, means the body must have
    // no bytes at all.
    if (*c.expected == u'\0') {
      EXPECT_TRUE(body->empty()) << c.mid;
    } else {
      EXPECT_NE(DecodePage(*body, 0).find(c.expected), std::u16string::npos) << c.mid;
    }
  }
}

TEST_F(FetcherTest, TimeOutIsItsOwnOutcomeAndNeverZero) {
  // Message 2 answers after 20 s; a time-out of 0 or less must not mean "wait for ever".
  for (int seconds : {1, 0, -3}) {
    fetcher_.SetTimeoutSeconds(seconds);
    const FetchOutcome outcome = fetcher_.Fetch(MessageUrl(2));
    EXPECT_TRUE(std::holds_alternative<FetchTimedOut>(outcome)) << seconds;
  }
  // Restores the usual time-out and checks that the fetcher still serves a normal request.
  fetcher_.SetTimeoutSeconds(15);
  EXPECT_TRUE(BodyOf(fetcher_.Fetch(MessageUrl(1))).has_value());
}

TEST_F(FetcherTest, PumpsEventsWhileWaitingButNotForEveryCallback) {
  // Message 10 answers after 2.5 s, message 4 sends 2 MB in many pieces; either way the pump
  // runs, at most once per 50 ms.
  for (long long mid : {10, 4}) {
    // The count is reset per message, so each bound applies to one fetch alone.
    pump_.pumps = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto body = BodyOf(fetcher_.Fetch(MessageUrl(mid)));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(body.has_value()) << mid;
    if (mid == 10) {
      EXPECT_GE(pump_.pumps, 1);
    }
    // At most one pump per 50 ms, plus one: a fetch taking 2500 ms allows at most 51 pumps.
    EXPECT_LE(pump_.pumps, took.count() / 50 + 1) << mid;
  }
}

TEST_F(FetcherTest, CancelEndsTheRequestInFlight) {
  // Message 2 answers after 20 s; Cancel pressed during the wait ends the request instead of
  // waiting for the answer or the time-out.
  fetcher_.SetTimeoutSeconds(60);
  // The first pump sets cancel, as if Cancel were pressed during the wait.
  pump_.on_pump = [this] { pump_.cancel = true; };
  const FetchOutcome outcome = fetcher_.Fetch(MessageUrl(2));
  pump_.on_pump = nullptr;
  // Clearing both keeps the cancel from leaking into the next fetch.
  pump_.cancel = false;
  // A cancel ends as FetchFailed, not as a time-out.
  EXPECT_TRUE(std::holds_alternative<FetchFailed>(outcome));
  fetcher_.SetTimeoutSeconds(15);
  EXPECT_TRUE(BodyOf(fetcher_.Fetch(MessageUrl(1))).has_value());  // the next request works
}

TEST_F(FetcherTest, BodyIsKeptUpToOneByteBeyondTheUsableSize) {
  struct Case {
    long long mid;
    size_t expected_size;
  };
  // Messages 4 and 5 come back whole at their exact sizes, while message 3's much larger answer
  // comes back cut to exactly kFetchKeepBytes.
  const Case cases[] = {{4, 2'000'001}, {5, 2'000'002}, {3, kFetchKeepBytes}};
  for (const Case& c : cases) {
    const auto body = BodyOf(fetcher_.Fetch(MessageUrl(c.mid)));
    ASSERT_TRUE(body.has_value()) << c.mid;
    EXPECT_EQ(body->size(), c.expected_size) << c.mid;
  }
  // The 20 MB answer of message 3 was abandoned, not read to its end.
  long long aborted = 0;
  // The abort can show in the board's counters only after the fetch has returned, so it is polled
  // for up to about 10 s.
  for (int i = 0; i < 100 && aborted < 1; ++i) {
    aborted = board_->StatNumber("oversized_aborted");
    if (aborted < 1) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(aborted, 1);
  // Fewer than 20,000,000 bytes sent shows the transfer was stopped early.
  EXPECT_LT(board_->StatNumber("oversized_sent"), 20'000'000);
  // The handle serves the next request as usual.
  EXPECT_TRUE(BodyOf(fetcher_.Fetch(MessageUrl(1))).has_value());
}

TEST_F(FetcherTest, RedirectsAreFollowed) {
  const auto direct = BodyOf(fetcher_.Fetch(MessageUrl(12)));
  const auto redirected =
      BodyOf(fetcher_.Fetch(Text(board_->base_url() + "board/jump?topic=demo&mid=12")));
  ASSERT_TRUE(direct.has_value());
  ASSERT_TRUE(redirected.has_value());
  // The followed redirect must land on the same page, byte for byte.
  EXPECT_EQ(*redirected, *direct);
}

TEST_F(FetcherTest, FailuresCarryTheClientsText) {
  const std::string dead = "http://127.0.0.1:" + std::to_string(testing::UnusedLoopbackPort()) +
                           "/board/read?topic=demo&mid=1";
  // In order: a port nobody listens on, an endless redirect, an unsupported scheme, a missing
  // local file and an empty URL.
  const std::string urls[] = {
      dead,
      board_->base_url() + "board/loop",  // redirects without end
      "gopher://127.0.0.1/",
      "file:///nonexistent-threadminder-folder/page.html",
      "",
  };
  for (const std::string& url : urls) {
    const FetchOutcome outcome = fetcher_.Fetch(Text(url));
    ASSERT_TRUE(std::holds_alternative<FetchFailed>(outcome)) << url;
    // Each failure must carry a text from the client library, never an empty one.
    EXPECT_FALSE(FailureText(outcome).empty()) << url;
  }
}

TEST_F(FetcherTest, FileUrlsAreRead) {
  testing::TempDir dir;
  const std::string bytes = "<html>\x93\xFA\x96\x7B</html>";
  const auto path = dir.Write("page.html", bytes);
  const auto body = BodyOf(fetcher_.Fetch(Text("file://" + path.string())));
  ASSERT_TRUE(body.has_value());
  // A file URL gives the file's bytes unchanged.
  EXPECT_EQ(*body, bytes);
}

TEST_F(FetcherTest, UrlIsTrimmedAndSentAsPercentEncodedShiftJis) {
  // ソ is 0x83 0x5C: its ASCII trail byte is escaped too.
  const auto body = BodyOf(fetcher_.Fetch(u"  " + MessageUrl(1, "&q=") + u"日本 語ソ\t "));
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(board_->StatText("last_target"),
            "/board/read?topic=demo&mid=1&q=%93%FA%96%7B%20%8C%EA%83%5C");
}

// A program started for one test, its output thrown away; ended (bounded) with the test.
class ChildProcess {
 public:
  // args points into the strings of argv, which live until the constructor returns, after the
  // spawn. Each standard stream of the child is opened on /dev/null. A failed spawn leaves pid_ at
  // -1, so started() is false and the destructor does nothing.
  explicit ChildProcess(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  // Asks with SIGTERM and polls for about 5 s, then sends SIGKILL and waits without a limit, so
  // the child always ends and is reaped.
  ~ChildProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // Waits (bounded) for the program to end; its exit status, or -1.
  int Wait(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // Polls every 20 ms. Once the child is reaped, pid_ is set to -1 so the destructor does not
    // signal that pid. A child ended by a signal also gives -1.
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // On time-out pid_ stays set, so the destructor still ends the child.
    return -1;
  }

 private:
  pid_t pid_ = -1;
};

// Tries a fresh loopback connection every 50 ms until one succeeds or limit runs out; it is used
// to wait until a started server listens.
bool AcceptsConnections(int port, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // SOCK_CLOEXEC keeps the probe socket out of any program spawned later.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    if (connected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// https is fetched, and its certificate checked against the system's: a self-signed server on
// 127.0.0.1 is refused with a certificate error, not served and not refused as a protocol.
TEST_F(FetcherTest, HttpsIsFetchedWithTheCertificateVerified) {
  testing::TempDir dir;
  const std::string key = (dir.path() / "key.pem").string();
  const std::string cert = (dir.path() / "cert.pem").string();
  ChildProcess make_cert({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                          "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert,
                          "-days", "2", "-subj", "/CN=127.0.0.1"});
  // Without openssl, or if making the certificate fails within 30 s, the test is skipped rather
  // than failed.
  if (!make_cert.started() || make_cert.Wait(std::chrono::seconds(30)) != 0)
    GTEST_SKIP() << "openssl is needed to serve https";
  const int port = testing::UnusedLoopbackPort();
  // Serves the self-signed certificate on a free loopback port.
  ChildProcess server({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port),
                       "-cert", cert, "-key", key, "-www"});
  ASSERT_TRUE(AcceptsConnections(port, std::chrono::seconds(10)));

  const FetchOutcome outcome =
      fetcher_.Fetch(Text("https://127.0.0.1:" + std::to_string(port) + "/"));
  // Only a refusal whose text names the certificate passes; a served page or a protocol error
  // fails.
  ASSERT_TRUE(std::holds_alternative<FetchFailed>(outcome));
  EXPECT_NE(FailureText(outcome).find(u"certificate"), std::u16string::npos)
      << ToUtf8(FailureText(outcome));
}

// Proxies: each test starts its own board and proxy, with the proxy variables under control.
class FetcherProxyTest : public ::testing::Test {
 protected:
  // Every test gets its own board, started with no options, its own proxy and its own proxy
  // variables.
  void SetUp() override {
    ASSERT_TRUE(board_.ok()) << board_.error();
    ASSERT_TRUE(proxy_.ok());
    fetcher_.SetTimeoutSeconds(15);
  }
  std::u16string Url() const { return Text(board_.MessageUrl1() + "5"); }
  std::string ProxyAddress() const { return "127.0.0.1:" + std::to_string(proxy_.port()); }
  // Nothing listens on an unused port, so a proxy there cannot be reached.
  std::string DeadProxyAddress() const {
    return "127.0.0.1:" + std::to_string(testing::UnusedLoopbackPort());
  }

  // Declared first, so it is built first and destroyed after the fetcher, proxy and board.
  ScopedProxyEnvironment environment_;
  DemoBoardProcess board_{{}};
  LoopbackProxy proxy_;
  CurlHttpFetcher fetcher_{nullptr};
};

TEST_F(FetcherProxyTest, NamedProxyCarriesEveryRequest) {
  // Direct access must not touch the proxy: its request count stays 0.
  fetcher_.SetAccessMode(ProxyMode::Direct);
  const auto direct = BodyOf(fetcher_.Fetch(Url()));
  ASSERT_TRUE(direct.has_value());
  EXPECT_EQ(proxy_.requests(), 0);

  // no_proxy does not bypass a proxy the user named.
  environment_.Set("no_proxy", "127.0.0.1,localhost");
  fetcher_.SetProxy(Text(ProxyAddress()));
  fetcher_.SetAccessMode(ProxyMode::NamedProxy);
  const auto proxied = BodyOf(fetcher_.Fetch(Url()));
  ASSERT_TRUE(proxied.has_value());
  EXPECT_EQ(*proxied, *direct);
  EXPECT_EQ(proxy_.requests(), 1);
  // Through a proxy the request line carries the full absolute URL.
  EXPECT_EQ(proxy_.last_request_line().rfind("GET " + board_.MessageUrl1() + "5 HTTP/1.1", 0), 0u);

  fetcher_.SetProxy(Text(DeadProxyAddress()));
  // Once the named proxy cannot be reached, the fetch must fail rather than fall back to going
  // direct.
  EXPECT_FALSE(FailureText(fetcher_.Fetch(Url())).empty());
}

// http_proxy points to a dead address: Direct still succeeds, while SystemDefault follows the
// variable and fails.
TEST_F(FetcherProxyTest, DirectIgnoresTheEnvironmentsProxy) {
  environment_.Set("http_proxy", "http://" + DeadProxyAddress());
  fetcher_.SetAccessMode(ProxyMode::Direct);
  EXPECT_TRUE(BodyOf(fetcher_.Fetch(Url())).has_value());
  fetcher_.SetAccessMode(ProxyMode::SystemDefault);
  EXPECT_FALSE(FailureText(fetcher_.Fetch(Url())).empty());
}

// SystemDefault sends the request through the proxy named in http_proxy; going back to Direct
// leaves the proxy's count at 1.
TEST_F(FetcherProxyTest, SystemDefaultUsesTheEnvironmentsProxy) {
  environment_.Set("http_proxy", "http://" + ProxyAddress());
  fetcher_.SetAccessMode(ProxyMode::SystemDefault);
  EXPECT_TRUE(BodyOf(fetcher_.Fetch(Url())).has_value());
  EXPECT_EQ(proxy_.requests(), 1);
  fetcher_.SetAccessMode(ProxyMode::Direct);
  EXPECT_TRUE(BodyOf(fetcher_.Fetch(Url())).has_value());
  EXPECT_EQ(proxy_.requests(), 1);
}

}  // namespace
}  // namespace threadminder
