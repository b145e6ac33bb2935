/*
 * Tests the tmind command-line parser and the step that applies its field options to loaded
 * settings. Parse puts the program name first, runs ParseTmindCommandLine with string streams, and
 * keeps the returned status along with both outputs. An empty status means the command should run,
 * 0 means help or the version was printed, and kExitUsage means a usage error was written to err.
 * ApplyFieldOptions is then run against a small LoadedSettings with two boards and two output
 * types. Those tests check how each option maps onto MainSettings fields and list selections, that
 * options not given keep the saved values, and that values which cannot apply are refused with the
 * available choices named.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/exit_status.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

struct Parsed {
  std::optional<int> status;
  TmindOptions options;
  std::string out, err;
};

// Takes args by value so the program name can be put in front without changing the caller's
// vector; the two streams capture what would go to stdout and stderr.
Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "tmind");
  Parsed parsed;
  std::ostringstream out, err;
  parsed.status = ParseTmindCommandLine(args, parsed.options, out, err);
  parsed.out = out.str();
  parsed.err = err.str();
  return parsed;
}

TEST(CliOptions, RunTakesEveryFieldOption) {
  // --home comes before the command here; every field option follows run.
  Parsed p = Parse({"--home",      "/h",
                    "run",         "--yes",
                    "--url1",      "http://127.0.0.1/t?mid=",
                    "--url2",      "&x=1",
                    "--from",      "5",
                    "--no-newest", "--board",
                    "demo.bbs",    "--type",
                    "html.out",    "--out",
                    "/o/t.html",   "--split",
                    "count",       "--split-count",
                    "50",          "--split-date",
                    "week",        "--split-size",
                    "300",         "--no-index",
                    "--no-blank",  "--no-topic-name",
                    "--timeout",   "30",
                    "--retry",     "3",
                    "--proxy",     "h:81",
                    "--error",     "ask",
                    "--view"});
  // An empty status means success; on failure the error text is printed.
  ASSERT_FALSE(p.status) << p.err;
  const TmindOptions& o = p.options;
  EXPECT_EQ(o.command, TmindCommand::Run);
  EXPECT_EQ(o.home, "/h");
  EXPECT_EQ(o.answers, AnswerMode::Yes);
  const FieldOptions& f = o.fields;
  EXPECT_EQ(f.url1, "http://127.0.0.1/t?mid=");
  EXPECT_EQ(f.url2, "&x=1");
  EXPECT_EQ(f.from, "5");
  // --to was not given and stays unset, while --no-newest sets newest to an explicit false.
  EXPECT_FALSE(f.to);
  EXPECT_EQ(f.newest, false);
  EXPECT_EQ(f.board, "demo.bbs");
  EXPECT_EQ(f.type, "html.out");
  EXPECT_EQ(f.out, "/o/t.html");
  EXPECT_EQ(f.split, "count");
  EXPECT_EQ(f.split_count, "50");
  EXPECT_EQ(f.split_date, "week");
  EXPECT_EQ(f.split_size, "300");
  EXPECT_EQ(f.index, false);
  EXPECT_EQ(f.no_blank, true);
  EXPECT_EQ(f.topic_name, false);
  EXPECT_EQ(f.timeout, "30");
  EXPECT_EQ(f.retry, "3");
  EXPECT_EQ(f.proxy, "h:81");
  EXPECT_EQ(f.error, "ask");
  EXPECT_TRUE(o.view);
  EXPECT_FALSE(o.open);
}

TEST(CliOptions, CommandsAndTheirDefaults) {
  Parsed run = Parse({"run"});
  ASSERT_FALSE(run.status);
  EXPECT_EQ(run.options.answers, AnswerMode::Ask);
  // Without --newest or --no-newest, newest stays unset, unlike the explicit false above; home
  // likewise stays unset without --home.
  EXPECT_FALSE(run.options.fields.newest);
  EXPECT_FALSE(run.options.home);

  // Repeating a value option is not an error: the last value wins, so 10 then 1 gives "1".
  Parsed twice = Parse({"run", "--timeout", "10", "--timeout", "1"});
  EXPECT_EQ(twice.options.fields.timeout, "1");

  Parsed open = Parse({"run", "--open"});  // --open implies --view
  EXPECT_TRUE(open.options.view && open.options.open);

  Parsed history = Parse({"history", "--home", "/after"});  // --home after the command too
  ASSERT_FALSE(history.status);
  EXPECT_EQ(history.options.command, TmindCommand::History);
  EXPECT_EQ(history.options.home, "/after");

  Parsed view = Parse({"view", "--no", "--open"});
  ASSERT_FALSE(view.status);
  EXPECT_EQ(view.options.command, TmindCommand::View);
  EXPECT_EQ(view.options.answers, AnswerMode::No);
  EXPECT_TRUE(view.options.open);

  // --version before any command prints the name and version and returns 0 rather than running
  // anything.
  Parsed version = Parse({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Threadminder ver0.26\n");

  // --help after a command prints that command's help and returns 0.
  Parsed help = Parse({"run", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--split-count"), std::string::npos);
}

TEST(CliOptions, UsageErrorsExit64) {
  // Each case ends in kExitUsage with text on err. The cases include no arguments at all,
  // conflicting answers, unknown split or error kinds, a value option with no value, an option the
  // command does not take, two different update kinds, a stray positional argument and an unknown
  // command.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"run", "--yes", "--no"},
      {"run", "--split", "weekly"},
      {"run", "--split-date", "year"},
      {"run", "--split-count", "0"},
      {"run", "--split-size", "abc"},
      {"run", "--error", "retry"},
      {"run", "--newest", "--no-newest"},
      {"run", "--index", "--no-index"},
      {"run", "--to", "50", "--newest"},
      {"run", "--bogus"},
      {"run", "--from"},
      {"history", "--yes"},
      {"update", "--bbs", "--out"},
      {"update", "--out", "--both"},
      {"update", "--yes", "--no"},
      {"update", "site.example"},
      {"fetch"},
  };
  for (const auto& args : cases) {
    Parsed p = Parse(args);
    // The last argument names the failing case in the message; the empty case is labelled
    // "(none)".
    EXPECT_EQ(p.status, kExitUsage) << (args.empty() ? "(none)" : args.back());
    EXPECT_FALSE(p.err.empty());
  }
}

// Option values are checked as the command line is read, against the ranges the run checks:
// a bad value ends tmind there, naming the option, before the home folder is even looked at.
TEST(CliOptions, BadValuesAreRefusedNamingTheOption) {
  // --timeout 0 fails the "above 0" bound, and "--from 5 --to 4" is blamed on --to. An ftp URL is
  // refused under "URL: ", and a bare URL together with --url1 gets "not both". A close
  // misspelling of a command gets a suggestion, and an unknown command lists the valid commands.
  struct Case {
    std::vector<std::string> args;
    std::string mention;
  } cases[] = {
      {{"run", "--timeout", "0"}, "--timeout: "},
      {{"run", "--timeout", "300.5"}, "--timeout: "},
      {{"run", "--timeout", "15s"}, "--timeout: "},
      {{"run", "--retry", "-1"}, "--retry: "},
      {{"run", "--retry", "1001"}, "--retry: "},
      {{"run", "--from", "first"}, "--from: "},
      {{"run", "--to", ""}, "--to: "},
      {{"run", "--from", "5", "--to", "4"}, "--to: "},
      {{"run", "--split-count", "1000000"}, "--split-count: "},
      {{"run", "--split-count", "0"}, "--split-count: "},
      {{"run", "--split-size", "0"}, "--split-size: "},
      {{"run", "--proxy", "host"}, "--proxy: "},
      {{"run", "--proxy", "host:0"}, "--proxy: "},
      {{"run", "--proxy", "host:65536"}, "--proxy: "},
      {{"run", "ftp://board.example/read?mid=1"}, "URL: "},
      {{"run", "http://a.example/?mid=1", "--url1", "http://a.example/?mid="}, "not both"},
      {{"historyy"}, "unknown command 'historyy'; did you mean 'history'?"},
      {{"--home", "/h", "fetch", "--yes"}, "unknown command 'fetch' (commands: run, "},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.args);
    EXPECT_EQ(p.status, kExitUsage) << c.args.back();
    EXPECT_TRUE(p.err.starts_with("tmind: ")) << p.err;
    EXPECT_NE(p.err.find(c.mention), std::string::npos) << p.err;
  }
}

TEST(CliOptions, ValuesAtTheEdgesOfTheRangesPass) {
  // Edge values that pass: timeout 0.5 and 300, retry 0 and 1000, split-count 999999 (1000000
  // fails), split-size 0.5 (0 fails). Numbers may have spaces or exponent form, so "1e1" to
  // "1.1e1" means 10 to 11, and from equal to to is allowed. A bracketed IPv6 host with a port is
  // accepted, and so is an upper-case URL scheme.
  const std::vector<std::vector<std::string>> cases = {
      {"run", "--timeout", "300", "--retry", "0"},
      {"run", "--timeout", "0.5", "--retry", "1000"},
      {"run", "--from", " 10 ", "--to", "10"},
      {"run", "--from", "1e1", "--to", "1.1e1"},
      {"run", "--split-count", "999999", "--split-size", "0.5"},
      {"run", "--proxy", "[::1]:8080"},
      {"run", "HTTPS://board.example/read?mid=1"},
  };
  for (const auto& args : cases) {
    Parsed p = Parse(args);
    EXPECT_FALSE(p.status) << args.back() << ": " << p.err;
  }
}

TEST(CliOptions, ShortFlagsAndTheRunsOwnAnswers) {
  struct Case {
    std::vector<std::string> args;
    AnswerMode answers;
    Verbosity verbosity;
    std::optional<bool> append;
  } cases[] = {
      {{"-q", "run", "-y"}, AnswerMode::Yes, Verbosity::Quiet, std::nullopt},
      {{"run", "-n", "-v"}, AnswerMode::No, Verbosity::Verbose, std::nullopt},
      {{"run", "--append"}, AnswerMode::Ask, Verbosity::Normal, true},
      {{"run", "--no-append", "--quiet"}, AnswerMode::Ask, Verbosity::Quiet, false},
      {{"update", "-y"}, AnswerMode::Yes, Verbosity::Normal, std::nullopt},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.args);
    ASSERT_FALSE(p.status) << p.err;
    EXPECT_EQ(p.options.answers, c.answers);
    EXPECT_EQ(p.options.verbosity, c.verbosity);
    EXPECT_EQ(p.options.append, c.append);
  }
  EXPECT_EQ(Parse({"run", "--append", "--no-append"}).status, kExitUsage);
  EXPECT_EQ(Parse({"-q", "-v", "run"}).status, kExitUsage);
  Parsed version = Parse({"-V"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Threadminder ver0.26\n");

  // A bare URL after run is kept as message_url.
  Parsed url = Parse({"run", "http://a.example/read?mid=25"});
  EXPECT_EQ(url.options.message_url, "http://a.example/read?mid=25");
  // --reset combined with -y is accepted by the settings command.
  Parsed settings = Parse({"settings", "--reset", "-y"});
  EXPECT_EQ(settings.options.command, TmindCommand::Settings);
  EXPECT_TRUE(settings.options.reset);
}

// Every command's help: the kinds in words, the values the next run takes, examples, the
// environment, the home folder and the exit statuses.
TEST(CliOptions, HelpTellsKindsValuesAndExitStatuses) {
  testing::TempDir home;
  // The saved values make run's help show "[saved: 30]" for --timeout and "[saved: off]" for
  // --newest (maxmsg=0); retry is not in the file, so it shows "[default: 100]".
  home.Write("tmind.ini", "[main]\r\ntimeout=30\r\nmaxmsg=0\r\n");
  // The empty command stands for the top-level help. Every help must include the shared sections,
  // the exit statuses, and the home folder with a trailing "/".
  for (std::string command : {"", "run", "history", "view", "update", "settings", "refresh"}) {
    std::vector<std::string> args = {"--home", home.path().string()};
    if (!command.empty()) args.push_back(command);
    args.push_back("--help");
    Parsed p = Parse(args);
    EXPECT_EQ(p.status, 0) << command;
    for (const char* part : {"Examples:", "Environment:", "THREADMINDER_HOME", "Exit status:",
                             "  64 ", "  2 ", "tmind.ini keeps what it had", "  4 "}) {
      EXPECT_NE(p.out.find(part), std::string::npos) << command << ": " << part;
    }
    EXPECT_NE(p.out.find("Home folder: " + home.path().string() + "/"), std::string::npos) << p.out;
  }
  Parsed run = Parse({"--home", home.path().string(), "run", "--help"});
  for (const char* part : {"--from number", "--out path", "--split count|date|size|off ",
                           "--board board file", "--proxy system|direct|HOST:PORT",
                           "request time-out in seconds (above 0, at most 300) "
                           "[saved: 30]",
                           "[default: 100]", "--newest ", "[saved: off]", "--no-newest ",
                           "the opposite of --newest", "tmind run 'https://"}) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
  }
  EXPECT_EQ(run.out.find(":{"), std::string::npos) << run.out;
}

// update defaults to both kinds and to asking. Repeating the same kind is accepted; only two
// different kinds are refused, as the usage-error cases show.
TEST(CliOptions, UpdateTakesTheKindsAndTheAnswer) {
  struct {
    std::vector<std::string> args;
    UpdateKinds kinds;
    AnswerMode answers;
  } cases[] = {
      {{"update"}, UpdateKinds::Both, AnswerMode::Ask},
      {{"update", "--bbs"}, UpdateKinds::Boards, AnswerMode::Ask},
      {{"update", "--out", "--yes"}, UpdateKinds::Outputs, AnswerMode::Yes},
      {{"update", "--both", "--no"}, UpdateKinds::Both, AnswerMode::No},
      {{"--home", "/h", "update", "--bbs", "--bbs"}, UpdateKinds::Boards, AnswerMode::Ask},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.args);
    ASSERT_FALSE(p.status) << p.err;
    EXPECT_EQ(p.options.command, TmindCommand::Update);
    EXPECT_EQ(p.options.update_kinds, c.kinds);
    EXPECT_EQ(p.options.answers, c.answers);
  }
}

// Boards a.bbs and demo.bbs, where only demo.bbs has "mid" in the field read back as msgstr, and
// outputs html.out and dat.out. The first entry of each is selected, maxmsg is on and to is "100".
LoadedSettings TwoOfEach() {
  LoadedSettings loaded;
  loaded.boards.entries = {{u"a.bbs", u"A", u"", u"", u"", u"1"},
                           {u"demo.bbs", u"デモ", u"", u"", u"mid", u"1"}};
  loaded.outputs.entries = {{u"html.out", u"HTML", u"html"}, {u"dat.out", u"DAT", u"dat"}};
  loaded.settings.board = loaded.boards.entries[0];
  loaded.settings.output = loaded.outputs.entries[0];
  loaded.settings.maxmsg = true;
  loaded.settings.to = u"100";
  return loaded;
}

TEST(CliOptions, FieldOptionsLandInTheForm) {
  LoadedSettings loaded = TwoOfEach();
  FieldOptions f;
  // Boards and types are chosen by file name, which also sets the selected index. --to sets to and
  // turns maxmsg off. Split "date" turns devide on with devidekind 1, and "month" gives
  // devidedatekind 2. HOST:PORT gives proxy 2 with ip and port split apart, and "ask" gives error
  // 0.
  f.board = "demo.bbs";
  f.type = "dat.out";
  f.to = "250";
  f.split = "date";
  f.split_date = "month";
  f.proxy = "proxy.local:3128";
  f.error = "ask";
  f.out = "/abs/topic.dat";
  f.topic_name = false;
  f.no_blank = true;
  f.index = true;
  std::string error;
  ASSERT_TRUE(ApplyFieldOptions(f, loaded, error)) << error;
  const MainSettings& s = loaded.settings;
  EXPECT_EQ(loaded.boards.selected, 1);
  EXPECT_EQ(s.board.file, u"demo.bbs");
  EXPECT_EQ(s.board.msgstr, u"mid");
  EXPECT_EQ(loaded.outputs.selected, 1);
  EXPECT_EQ(s.output.mark, u"dat");
  EXPECT_EQ(s.to, u"250");
  EXPECT_FALSE(s.maxmsg);  // a last number means "not up to the newest"
  EXPECT_TRUE(s.devide);
  EXPECT_EQ(s.devidekind, 1);
  EXPECT_EQ(s.devidedatekind, 2);
  EXPECT_EQ(s.proxy, 2);
  EXPECT_EQ(s.ip, u"proxy.local");
  EXPECT_EQ(s.port, u"3128");
  EXPECT_EQ(s.error, 0);
  EXPECT_EQ(s.outfile, u"/abs/topic.dat");
  EXPECT_FALSE(s.topictofilename);
  EXPECT_TRUE(s.nooutblank);
  EXPECT_TRUE(s.createtitleindex);

  // Applied on top of the previous result: "off" turns devide off but keeps devidekind, "direct"
  // gives proxy 1, and newest turns maxmsg back on.
  FieldOptions off;
  off.split = "off";
  off.proxy = "direct";
  off.newest = true;
  ASSERT_TRUE(ApplyFieldOptions(off, loaded, error));
  EXPECT_FALSE(loaded.settings.devide);
  EXPECT_EQ(loaded.settings.devidekind, 1);  // the kind stays as it was
  EXPECT_EQ(loaded.settings.proxy, 1);
  EXPECT_TRUE(loaded.settings.maxmsg);
}

TEST(CliOptions, UnsetOptionsLeaveTheSavedSettings) {
  LoadedSettings loaded = TwoOfEach();
  loaded.settings.url1 = u"saved";
  loaded.settings.devidecnt = u"1000";
  std::string error;
  // An empty FieldOptions changes nothing that was saved.
  ASSERT_TRUE(ApplyFieldOptions({}, loaded, error));
  EXPECT_EQ(loaded.settings.url1, u"saved");
  EXPECT_EQ(loaded.settings.devidecnt, u"1000");
  EXPECT_TRUE(loaded.settings.maxmsg);
  EXPECT_EQ(loaded.settings.board.file, u"a.bbs");
}

TEST(CliOptions, RelativeOutputIsTakenFromTheCurrentFolder) {
  LoadedSettings loaded = TwoOfEach();
  FieldOptions f;
  // A relative path is resolved against the current folder and normalised: "./sub/../t.html"
  // becomes the current folder + "/t.html". A trailing "/" is kept, so the path stays a folder.
  f.out = "./sub/../t.html";
  std::string error;
  ASSERT_TRUE(ApplyFieldOptions(f, loaded, error));
  EXPECT_EQ(loaded.settings.outfile,
            FromUtf8(std::filesystem::current_path().string()) + u"/t.html");
  f.out = "dir/";
  ASSERT_TRUE(ApplyFieldOptions(f, loaded, error));
  EXPECT_TRUE(loaded.settings.outfile.ends_with(u"/dir/"));
  EXPECT_EQ(loaded.settings.outfile.front(), u'/');
}

// An existing folder given without its "/" is meant as the folder (the file is then named
// after the topic); any other path is a file.
TEST(CliOptions, AnExistingFolderIsTakenAsTheFolder) {
  testing::TempDir folder;
  std::filesystem::create_directories(folder.path() / "sub");
  const std::string base = folder.path().string();
  struct Case {
    std::string out;
    std::u16string expected;
  } cases[] = {
      {base + "/sub", FromUtf8(base) + u"/sub/"},
      {base + "/sub/", FromUtf8(base) + u"/sub/"},
      {base + "/sub/t.html", FromUtf8(base) + u"/sub/t.html"},
      {base + "/new", FromUtf8(base) + u"/new"},
  };
  for (const auto& c : cases) {
    LoadedSettings loaded = TwoOfEach();
    FieldOptions f;
    f.out = c.out;
    std::string error;
    ASSERT_TRUE(ApplyFieldOptions(f, loaded, error));
    EXPECT_EQ(loaded.settings.outfile, c.expected) << c.out;
  }
}

// Each refusal names the choices or the expected form, and a failed apply leaves the selected
// board as a.bbs. A board file name given as the type is refused because it is not in the output
// list, and a proxy with no ':' or with an empty host is refused as well.
TEST(CliOptions, ValuesThatCannotApplyAreRefused) {
  struct Case {
    FieldOptions f;
    std::string mention;
  };
  std::vector<Case> cases(4);
  cases[0].f.board = "missing.bbs";
  cases[0].mention = "available: a.bbs, demo.bbs";
  cases[1].f.type = "a.bbs";
  cases[1].mention = "available: html.out, dat.out";
  cases[2].f.proxy = "hostonly";
  cases[2].mention = "HOST:PORT";
  cases[3].f.proxy = ":8080";
  cases[3].mention = "HOST:PORT";
  for (const auto& c : cases) {
    LoadedSettings loaded = TwoOfEach();
    std::string error;
    EXPECT_FALSE(ApplyFieldOptions(c.f, loaded, error));
    EXPECT_NE(error.find(c.mention), std::string::npos) << error;
    EXPECT_EQ(loaded.settings.board.file, u"a.bbs");
  }

  LoadedSettings none;
  // With only one empty placeholder entry, an empty --board does not match it, and the error
  // reports "available: none".
  none.boards.entries = {{}};  // the placeholder entry when no *.bbs exists
  FieldOptions f;
  f.board = "";
  std::string error;
  EXPECT_FALSE(ApplyFieldOptions(f, none, error));
  EXPECT_NE(error.find("available: none"), std::string::npos);
}

}  // namespace
}  // namespace threadminder
