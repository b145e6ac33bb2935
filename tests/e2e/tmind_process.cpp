/*
 * Helpers for the end-to-end tests that start the built tmind as a child process. RunTmind spawns
 * it, with stdin from /dev/null and stdout and stderr in files of a scratch folder, under an
 * optional wrapper program. It polls until the child exits or a time limit passes, and lets the
 * caller act on the pid between polls. The other helpers find a program on PATH, turn LF text into
 * Shift_JIS CR LF definition files, and build the demo board definition.
 */
#include "tmind_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "text/cp932.h"

// The child gets the test's environment as it is at spawn time, so variables a test has just set
// reach tmind.
extern char** environ;

namespace threadminder::testing {

TmindResult RunTmind(const TempDir& scratch, const std::vector<std::string>& args,
                     std::chrono::seconds limit, const std::function<void(pid_t)>& while_running,
                     const std::vector<std::string>& wrapper) {
  const std::string tmind = std::string(TM_BIN_DIR) + "/tmind";
  // The wrapper comes first and gets tmind's path as an argument, so the wrapper program is what
  // gets started.
  std::vector<std::string> argv_text = wrapper;
  argv_text.push_back(tmind);
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  // posix_spawn does not search PATH, so a wrapper's first element must be a full path, as
  // FindProgram gives.
  const std::string program = argv_text.front();
  std::vector<char*> argv;
  // The pointers aim into argv_text's strings, which must stay unchanged until the spawn call.
  for (auto& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const std::string out_path = (scratch.path() / "tmind.out").string();
  const std::string err_path = (scratch.path() / "tmind.err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // O_TRUNC empties the files left by the previous run, so `out` and `err` hold only this run's
  // output.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  TmindResult result;
  // On a failed spawn the result keeps status -1 and timed_out false, with only this message in
  // `err`.
  if (spawned != 0) {
    result.err = "cannot start " + program;
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    // Polls every 20 ms without blocking, so the deadline and `while_running` are checked between
    // polls.
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // The blocking wait reaps the killed child, so no zombie is left.
      waitpid(pid, &status, 0);
      result.timed_out = true;
      break;
    }
    // A signal sent here is seen by the next waitpid, 20 ms later.
    if (while_running) while_running(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A child ended by a signal, including the timeout kill, gets status -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = scratch.Read("tmind.out");
  result.err = scratch.Read("tmind.err");
  return result;
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  // `start <= size` also visits the segment after the last ':'. For example "/a::/b" tries
  // /a/name, skips the empty entry through `end > start`, then tries /b/name.
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

std::string SjisLines(std::u16string_view text) {
  std::u16string crlf;
  for (char16_t c : text) {
    // Each LF gets a CR before it, so "a\nb" becomes "a\r\nb"; a CR already there is not checked,
    // so "\r\n" would become "\r\r\n".
    if (c == u'\n') crlf += u'\r';
    crlf += c;
  }
  return EncodeSjis(crlf);
}

std::u16string DemoBoardDefinition(int charchange) {
  return u"[basic]\n"
         u"name=デモ掲示板\n"
         u"msgurl=board/read?topic=demo\n"
         u"msgstr=mid\n"
         u"first_msgno=1\n"
         u"charchange=" +
         std::u16string(1, static_cast<char16_t>(u'0' + charchange)) +
         u"\n"
         u"item_cnt=5\n"
         u"busy=ただいま混雑しています\n"
         u"retrysec=0\n"
         u"[item1]\nname=タイトル\nbf_from=<h1 class=\"topic\">\naf_from=</h1>\nattr=<@TITLE>\n"
         u"[item2]\nname=題名\nbf_from=<td class=\"subject\">\naf_from=</td>\nattr=<@SUBJECT>\n"
         u"[item3]\nname=投稿年月日\nbf_from=<td class=\"date\">\naf_from=</td>\nattr=<@DATE>\n"
         u"[item4]\nname=本文\nbf_from=<div class=\"body\">\naf_from=</div>\nattr=<@BODY>\n"
         u"[item5]\nname=最大メッセージ数\nbf_from=<span class=\"newest\">\naf_from=</span>\n"
         u"attr=<@MAX>\n";
}

}  // namespace threadminder::testing
