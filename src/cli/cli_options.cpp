/*
 * Builds tmind's command line with CLI11, turns a parse into TmindOptions, and later lays the
 * run's field options over the loaded settings. ReadCommandLine defines the top-level options and
 * the six commands, binding options to fields of `options` mostly through callbacks. With an
 * inspector it hands the definition over unparsed. Otherwise it rejects an unknown command,
 * prepares help text, parses, then checks what CLI11 cannot (option combinations, entry numbers)
 * and records the command. A returned status means stop with it; nullopt means carry on.
 * ApplyFieldOptions runs after the settings are loaded and changes only the fields that were
 * given.
 */
#include "cli/cli_options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <system_error>

#include "cli/command_line_help.h"
#include "cli/exit_status.h"
#include "cli/option_checks.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

// The value reaches `target` only through the callback, so an option that is not given leaves the
// optional empty, which ApplyFieldOptions reads as keeping the saved setting.
CLI::Option* TextOption(CLI::App* app, const std::string& name, std::optional<std::string>& target,
                        const std::string& help) {
  // Given twice, the later one counts, so a script can override what it set earlier.
  return app
      ->add_option_function<std::string>(
          name, [&target](const std::string& value) { target = value; }, help)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// Two flags write one tri-state value: `on` sets true, `off` sets false, and neither leaves it
// unset. Giving both is a parse error, and the off flag has empty help text.
void FlagPair(CLI::App* app, const std::string& on, const std::string& off,
              std::optional<bool>& target, const std::string& help) {
  CLI::Option* yes = app->add_flag_callback(
      on, [&target] { target = true; }, help);
  CLI::Option* no = app->add_flag_callback(
      off, [&target] { target = false; }, "");
  yes->excludes(no);
}

// Giving both -y and -n is a parse error; giving neither leaves `answers` at its initial value.
void AnswerFlags(CLI::App* app, AnswerMode& answers) {
  CLI::Option* yes = app->add_flag_callback(
      "-y,--yes", [&answers] { answers = AnswerMode::Yes; }, "answer every question with Yes");
  CLI::Option* no = app->add_flag_callback(
      "-n,--no", [&answers] { answers = AnswerMode::No; }, "answer every question with No");
  yes->excludes(no);
}

void AddVerbosity(CLI::App* app, Verbosity& verbosity) {
  // -q and -v cannot be combined; without either, `verbosity` keeps its initial value.
  CLI::Option* quiet = app->add_flag_callback(
      "-q,--quiet", [&verbosity] { verbosity = Verbosity::Quiet; },
      "print nothing but errors (no progress, no summary)");
  CLI::Option* verbose = app->add_flag_callback(
      "-v,--verbose", [&verbosity] { verbosity = Verbosity::Verbose; },
      "without a terminal, a line for every status change");
  quiet->excludes(verbose);
}

// tmind run URL: the message URL in one piece, or --url1 / --url2, not both; and the answer to
// "the output file exists, add to it?".
void AddMessageUrl(CLI::App* run, TmindOptions& options) {
  // WebAddressCheck rejects a bad URL during the parse; the clash with --url1 / --url2 can only be
  // checked after it, in ReadCommandLine.
  run->add_option("URL", options.message_url,
                  "a message URL: its board is recognised and it is split into url1 and url2; "
                  "--from becomes the board's first message")
      ->check(WebAddressCheck());
  CLI::Option* append = run->add_flag_callback(
      "--append", [&options] { options.append = true; },
      "add to an output file that exists (answers only that question)");
  CLI::Option* no_append = run->add_flag_callback(
      "--no-append", [&options] { options.append = false; }, "stop when the output file exists");
  append->excludes(no_append);
}

void AddUpdateKinds(CLI::App* update, UpdateKinds& kinds) {
  // Each flag captures its own value, so the last of the accepted flags decides `kinds`.
  auto kind_flag = [update, &kinds](const std::string& name, UpdateKinds value,
                                    const std::string& help) {
    return update->add_flag_callback(
        name, [&kinds, value] { kinds = value; }, help);
  };
  CLI::Option* boards = kind_flag("--bbs", UpdateKinds::Boards, "board definitions (*.bbs) only");
  CLI::Option* outputs = kind_flag("--out", UpdateKinds::Outputs, "output types (*.out) only");
  CLI::Option* both = kind_flag("--both", UpdateKinds::Both, "both kinds (the default)");
  // excludes returns the option, so the chain makes --bbs exclude both of the others; with the
  // next line, every pair of the three flags is covered.
  boards->excludes(outputs)->excludes(both);
  outputs->excludes(both);
}

void AddFieldOptions(CLI::App* run, FieldOptions& f) {
  // Most fields stay as text with only a syntax check here; words checked by IsMember are turned
  // into indices by ApplyFieldOptions.
  TextOption(run, "--url1", f.url1, "topic URL up to the message number");
  TextOption(run, "--url2", f.url2, "topic URL after the message number");
  TextOption(run, "--from", f.from, "first message number")->check(MessageNumberCheck());
  TextOption(run, "--to", f.to, "last message number (turns --newest off)")
      ->check(MessageNumberCheck());
  FlagPair(run, "--newest", "--no-newest", f.newest, "fetch up to the newest message");
  TextOption(run, "--board", f.board, "board definition file (*.bbs) in the home folder");
  TextOption(run, "--type", f.type, "output type file (*.out) in the home folder");
  TextOption(run, "--out", f.out, "output file, or a folder ending in /");
  // Whether the split options fit together is left to CheckFieldCombination after the parse.
  run->add_option_function<std::string>(
         "--split", [&f](const std::string& v) { f.split = v; }, "split the output")
      ->check(CLI::IsMember({"count", "date", "size", "off"}));
  run->add_option_function<std::string>(
         "--split-count", [&f](const std::string& v) { f.split_count = v; }, "messages per file")
      ->check(SplitCountCheck());
  run->add_option_function<std::string>(
         "--split-date", [&f](const std::string& v) { f.split_date = v; }, "file per period")
      ->check(CLI::IsMember({"day", "week", "month"}));
  run->add_option_function<std::string>(
         "--split-size", [&f](const std::string& v) { f.split_size = v; }, "KB per file")
      ->check(SplitSizeCheck());
  FlagPair(run, "--index", "--no-index", f.index, "write a title index file");
  // This pair is inverted: --no-blank sets no_blank to true and --blank sets it to false.
  FlagPair(run, "--no-blank", "--blank", f.no_blank,
           "leave out messages that could not be fetched");
  FlagPair(run, "--topic-name", "--no-topic-name", f.topic_name,
           "name the output file after the topic");
  TextOption(run, "--timeout", f.timeout, "request time-out in seconds (above 0, at most 300)")
      ->check(TimeoutCheck());
  TextOption(run, "--retry", f.retry, "retries after a time-out (0-1000)")->check(RetryCheck());
  TextOption(run, "--proxy", f.proxy, "system, direct or HOST:PORT")->check(ProxyCheck());
  run->add_option_function<std::string>(
         "--error", [&f](const std::string& v) { f.error = v; }, "on a data error")
      ->check(CLI::IsMember({"ask", "ignore"}));
}

// Compares the name exactly with each entry's file, skipping entries whose file is empty. On a
// match it sets the list's selected index and the form's copy of the entry, so the two agree.
// Otherwise the error lists the names that would have worked, for example "--board: no board
// definition file named 'x.bbs'; available: a.bbs, b.bbs", or says "none".
template <typename Entry>
bool SelectEntry(DefinitionList<Entry>& list, const std::string& file, const char* option,
                 const char* kind, Entry& selected, std::string& error) {
  const std::u16string wanted = FromUtf8(file);
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    if (!list.entries[i].file.empty() && list.entries[i].file == wanted) {
      list.selected = static_cast<int>(i);
      selected = list.entries[i];
      return true;
    }
  }
  std::string available;
  for (const auto& entry : list.entries) {
    if (entry.file.empty()) continue;
    available += (available.empty() ? "" : ", ") + ToUtf8(entry.file);
  }
  error = std::string(option) + ": no " + kind + " named '" + file +
          "'; available: " + (available.empty() ? "none" : available);
  return false;
}

std::u16string AbsoluteOutput(const std::string& out) {
  std::error_code ignored;
  std::string path = out;
  // A relative path is joined to the working folder and normalised: "out/../a.txt" run from
  // /home/u becomes /home/u/a.txt.
  if (path.empty() || path.front() != '/') {
    std::string joined = std::filesystem::current_path(ignored).string() + "/" + out;
    path = std::filesystem::path(joined).lexically_normal().string();
  }
  // An existing folder is meant as one: the file is then named after the topic.
  if (!path.ends_with('/') && std::filesystem::is_directory(path, ignored)) path += '/';
  return FromUtf8(path);
}

// --detail N, --set N, --delete N, --comment N TEXT: one of them per call.
void AddHistoryActions(CLI::App* history, HistoryOptions& h, std::string& number,
                       std::vector<std::string>& comment_args) {
  // action(which) builds the callback for one option: it records the chosen action and keeps the
  // raw N text, which EntryNumber checks after the parse.
  auto action = [&h, &number](HistoryAction which) {
    return [&h, &number, which](const std::string& value) {
      h.action = which;
      number = value;
    };
  };
  std::vector<CLI::Option*> actions = {
      history
          ->add_option_function<std::string>("--detail", action(HistoryAction::Detail),
                                             "print everything the history holds on entry N")
          ->type_name("N"),
      history
          ->add_option_function<std::string>(
              "--set", action(HistoryAction::Set),
              "set entry N into tmind.ini, so that `tmind run` goes on with its next message")
          ->type_name("N"),
      history
          ->add_option_function<std::string>("--delete", action(HistoryAction::Delete),
                                             "delete entry N")
          ->type_name("N"),
      history
          ->add_option_function<std::string>("--follow", action(HistoryAction::Follow),
                                             "follow entry N: `tmind refresh` continues it")
          ->type_name("N"),
      history
          ->add_option_function<std::string>("--unfollow", action(HistoryAction::Unfollow),
                                             "stop following entry N")
          ->type_name("N"),
      history->add_option("--comment", comment_args, "set the comment of entry N (\"\" removes it)")
          ->expected(2)
          ->option_text("N TEXT"),
  };
  // --comment fills comment_args instead of calling a callback, so each() is what marks the
  // action; its number and text are split out after the parse.
  actions.back()->each([&h](const std::string&) { h.action = HistoryAction::Comment; });
  // Every pair of the six options excludes each other, so a call holds at most one history action;
  // with none, `action` keeps the value it started with.
  for (std::size_t i = 0; i < actions.size(); ++i)
    for (std::size_t j = i + 1; j < actions.size(); ++j) actions[i]->excludes(actions[j]);
}

// A whole positive number of digits only; nullopt otherwise.
std::optional<long long> EntryNumber(const std::string& text) {
  long long number = 0;
  const char* end = text.data() + text.size();
  // from_chars must use up the whole text and the result must be at least 1: "12" gives 12, while
  // "12a", "0", "-3", an empty text and a number beyond long long's range all give nullopt.
  const auto [ptr, ec] = std::from_chars(text.data(), end, number);
  if (ec != std::errc() || ptr != end || number < 1) return std::nullopt;
  return number;
}

}  // namespace

// Names the option that chose the action, for error messages; List has no option, so the command's
// own name is returned.
const char* HistoryOptionName(HistoryAction action) {
  switch (action) {
    case HistoryAction::Detail:
      return "--detail";
    case HistoryAction::Set:
      return "--set";
    case HistoryAction::Delete:
      return "--delete";
    case HistoryAction::Comment:
      return "--comment";
    case HistoryAction::Follow:
      return "--follow";
    case HistoryAction::Unfollow:
      return "--unfollow";
    case HistoryAction::List:
      break;
  }
  return "history";
}

namespace {

// The definition of the whole command line, read into `options`; with `inspect` set, handed to
// it instead.
std::optional<int> ReadCommandLine(const std::vector<std::string>& args, TmindOptions& options,
                                   std::ostream& out, std::ostream& err,
                                   const std::function<void(CLI::App&)>& inspect) {
  CLI::App app{"Threadminder: collects the messages of a topic into local files", "tmind"};
  app.set_version_flag("-V,--version", ToUtf8(MainWindowCaption()));
  // fallthrough lets a top-level option such as --home come after the command name, and
  // require_subcommand(1) demands exactly one command.
  app.fallthrough();
  app.require_subcommand(1);
  TextOption(&app, "--home", options.home, "the program's folder (tmind.ini, record.dat, ...)");
  AddVerbosity(&app, options.verbosity);

  CLI::App* run = app.add_subcommand("run", "one harvest run over the saved settings");
  AnswerFlags(run, options.answers);
  AddMessageUrl(run, options);
  AddFieldOptions(run, options.fields);
  run->add_flag("--view", options.view,
                "after a completed run build the viewer's pages and print the file to read");
  run->add_flag("--open", options.open, "like --view, and open that file");

  CLI::App* history = app.add_subcommand("history", "the download history, newest first, numbered");
  // These locals are filled by callbacks during the parse and converted into `options` after it,
  // so they must outlive app.parse.
  std::string history_number;
  std::vector<std::string> comment_args;
  AddHistoryActions(history, options.history, history_number, comment_args);
  CLI::App* view = app.add_subcommand(
      "view", "build the list and frame pages for the current output and print the page's path");
  AnswerFlags(view, options.answers);
  view->add_flag("--open", options.open, "also open the page");
  CLI::App* refresh = app.add_subcommand(
      "refresh", "continue every followed topic (or entries N...) to its newest message");
  AnswerFlags(refresh, options.answers);
  std::vector<std::string> refresh_numbers;
  refresh->add_option("N", refresh_numbers, "entries as `tmind history` numbers them");
  CLI::App* update = app.add_subcommand(
      "update", "fetch newer board definitions and output types from the support site");
  AddUpdateKinds(update, options.update_kinds);
  // update's -y / -n write the same `answers` field as AnswerFlags does, but with help text about
  // downloads.
  CLI::Option* all = update->add_flag_callback(
      "-y,--yes", [&options] { options.answers = AnswerMode::Yes; },
      "download every offered file (and retry a failed request)");
  CLI::Option* none = update->add_flag_callback(
      "-n,--no", [&options] { options.answers = AnswerMode::No; },
      "download nothing, only list what is offered");
  all->excludes(none);
  CLI::App* settings = app.add_subcommand(
      "settings", "print the settings the next `tmind run` starts from (--reset: the defaults)");
  AnswerFlags(settings, options.answers);
  settings->add_flag("--reset", options.reset,
                     "write the default of every setting into tmind.ini (asks first)");

  if (inspect) {
    // The inspector sees the full definition with nothing parsed; the status returned here is
    // discarded by InspectTmindCommandLine.
    inspect(app);
    return kExitCompleted;
  }
  if (std::optional<std::string> unknown = UnknownCommand(app, args)) {
    err << "tmind: " << *unknown << '\n';
    return kExitUsage;
  }
  // When help is asked for, DescribeForHelp adjusts the definition before the parse prints it,
  // using settings found through the --home value in args.
  if (AsksForHelp(args)) DescribeForHelp(app, SettingsForHelp(HomeArgument(args)));

  std::vector<const char*> argv;
  // CLI11 takes argc/argv; the pointers remain valid because `args` outlives the parse.
  for (const auto& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    // CLI11 reports help and version as parse errors with exit code 0; app.exit prints them and
    // the call counts as completed. Any other parse error is a usage error.
    if (e.get_exit_code() == 0) {
      app.exit(e, out, err);
      return kExitCompleted;
    }
    PrintUsageError(app, e.what(), err);
    return kExitUsage;
  } catch (const std::exception& e) {
    err << "tmind: " << e.what() << '\n';
    return kExitUsage;
  }

  if (run->parsed()) {
    options.command = TmindCommand::Run;
    // --to already turns newest off in ApplyFieldOptions, so only an explicit --newest alongside
    // --to is a conflict; an unset newest does not compare equal to true.
    if (options.fields.to && options.fields.newest == true) {
      err << "tmind: --to cannot be used with --newest\n";
      return kExitUsage;
    }
    if (std::optional<std::string> mismatch = CheckFieldCombination(options.fields)) {
      err << "tmind: " << *mismatch << '\n';
      return kExitUsage;
    }
    if (options.message_url && (options.fields.url1 || options.fields.url2)) {
      err << "tmind: run: give the message URL or --url1 / --url2, not both\n";
      return kExitUsage;
    }
    // --open implies --view.
    if (options.open) options.view = true;
  } else if (history->parsed()) {
    options.command = TmindCommand::History;
    if (options.history.action == HistoryAction::Comment) {
      // at(0) and at(1) exist because --comment expects exactly two values.
      history_number = comment_args.at(0);
      options.history.comment = comment_args.at(1);
    }
    if (options.history.action != HistoryAction::List) {
      // For `history --detail 3`, history_number is "3" and the number stored is 3; any text
      // EntryNumber rejects becomes a usage error naming the option.
      std::optional<long long> number = EntryNumber(history_number);
      if (!number) {
        err << "tmind: " << HistoryOptionName(options.history.action)
            << ": expected an entry number as `tmind history` lists them, got '" << history_number
            << "'\n";
        return kExitUsage;
      }
      options.history.number = *number;
    }
  } else if (view->parsed()) {
    options.command = TmindCommand::View;
  } else if (refresh->parsed()) {
    options.command = TmindCommand::Refresh;
    for (const std::string& text : refresh_numbers) {
      std::optional<long long> number = EntryNumber(text);
      if (!number) {
        err << "tmind: refresh: expected entry numbers as `tmind history` lists them, got '" << text
            << "'\n";
        return kExitUsage;
      }
      options.refresh_numbers.push_back(*number);
    }
  } else if (settings->parsed()) {
    options.command = TmindCommand::Settings;
  } else {
    // Exactly one command is required and the others have been ruled out, so this branch is
    // update.
    options.command = TmindCommand::Update;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> ParseTmindCommandLine(const std::vector<std::string>& args,
                                         TmindOptions& options, std::ostream& out,
                                         std::ostream& err) {
  return ReadCommandLine(args, options, out, err, {});
}

void InspectTmindCommandLine(const std::function<void(CLI::App&)>& inspect) {
  // The definition is built with no real arguments and with discarded output, only so that
  // `inspect` can read it.
  TmindOptions options;
  std::ostringstream ignored;
  ReadCommandLine({"tmind"}, options, ignored, ignored, inspect);
}

bool ApplyFieldOptions(const FieldOptions& f, LoadedSettings& loaded, std::string& error) {
  MainSettings& form = loaded.settings;
  // Board and type are selected first, so a bad name stops before any other field is written; only
  // the proxy can still fail after them.
  if (f.board &&
      !SelectEntry(loaded.boards, *f.board, "--board", "board definition file", form.board, error))
    return false;
  if (f.type &&
      !SelectEntry(loaded.outputs, *f.type, "--type", "output type file", form.output, error))
    return false;
  // Proxy 0 is system, 1 is direct and 2 is a host and port. The last colon splits them:
  // "proxy.local:8080" gives ip proxy.local and port 8080. A missing colon, an empty host or an
  // empty port is an error.
  if (f.proxy) {
    if (*f.proxy == "system") {
      form.proxy = 0;
    } else if (*f.proxy == "direct") {
      form.proxy = 1;
    } else {
      const auto colon = f.proxy->rfind(':');
      if (colon == std::string::npos || colon == 0 || colon + 1 == f.proxy->size()) {
        error = "--proxy: expected system, direct or HOST:PORT, got '" + *f.proxy + "'";
        return false;
      }
      form.proxy = 2;
      form.ip = FromUtf8(f.proxy->substr(0, colon));
      form.port = FromUtf8(f.proxy->substr(colon + 1));
    }
  }

  if (f.url1) form.url1 = FromUtf8(*f.url1);
  if (f.url2) form.url2 = FromUtf8(*f.url2);
  if (f.from) form.from = FromUtf8(*f.from);
  if (f.to) {
    // As in the window: the last number can only be typed with the newest-message box off.
    form.to = FromUtf8(*f.to);
    form.maxmsg = false;
  }
  // --newest is applied after --to, so --to with --no-newest still leaves maxmsg false.
  if (f.newest) form.maxmsg = *f.newest;
  if (f.out) form.outfile = AbsoluteOutput(*f.out);
  if (f.split) {
    if (*f.split == "off") {
      form.devide = false;
    } else {
      form.devide = true;
      // count, date and size become 0, 1 and 2; IsMember lets no other word through besides off.
      form.devidekind = *f.split == "count" ? 0 : *f.split == "date" ? 1 : 2;
    }
  }
  if (f.split_count) form.devidecnt = FromUtf8(*f.split_count);
  if (f.split_date)
    form.devidedatekind = *f.split_date == "day" ? 0 : *f.split_date == "week" ? 1 : 2;
  if (f.split_size) form.devidefilesize = FromUtf8(*f.split_size);
  if (f.index) form.createtitleindex = *f.index;
  if (f.no_blank) form.nooutblank = *f.no_blank;
  if (f.topic_name) form.topictofilename = *f.topic_name;
  if (f.timeout) form.timeout = FromUtf8(*f.timeout);
  if (f.retry) form.retry = FromUtf8(*f.retry);
  // ask becomes 0 and ignore becomes 1.
  if (f.error) form.error = *f.error == "ask" ? 0 : 1;
  return true;
}

}  // namespace threadminder
