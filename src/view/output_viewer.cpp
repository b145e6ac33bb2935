/*
 * Prepares and opens the viewer's page for the main form's output. PrepareViewFile checks the
 * output path and searches its folder for files beginning with the output's base name. It then
 * writes a list page (when splitting) and a frame page beside the output in the output's charset,
 * and waits until the frame page shows. OpenViewFile picks the text editor or the default
 * application by extension. Command_View_Click runs the two in that order; the first may append
 * the extension to form.outfile.
 */
#include "view/output_viewer.h"

#include <chrono>
#include <filesystem>
#include <vector>

#include "core/app_info.h"
#include "core/atomic_file.h"
#include "core/output_type.h"
#include "text/file_name.h"
#include "text/output_charset.h"
#include "text/path_text.h"
#include "text/search.h"
#include "view/search_file.h"
#include "view/view_pages.h"

namespace threadminder {
namespace {

// Each of WaitForPage's two loops sleeps at most 10 times for 1 second, so the whole wait stays
// within about 20 seconds.
constexpr std::chrono::seconds kPageWaitStep{1};
constexpr int kPageWaitSteps = 10;

void ShowError(Dialogs& dialogs, std::u16string_view text) {
  dialogs.ShowMessage(kAppName, DialogIcon::Error, text);
}

bool FileExists(std::u16string_view path) {
  std::error_code ignored;
  return std::filesystem::exists(ToPath(path), ignored);
}

bool FileHasContent(std::u16string_view path) {
  std::error_code error;
  auto size = std::filesystem::file_size(ToPath(path), error);
  return !error && size > 0;
}

bool WritePage(std::u16string_view path, std::u16string_view text, OutputCharset charset,
               Dialogs& dialogs) {
  std::u16string error;
  // CR LF is appended to the page before it is encoded and written.
  if (WriteFileAtomically(path, EncodeOutput(std::u16string(text) + u"\r\n", charset), &error)) {
    return true;
  }
  ShowError(dialogs,
            u"ファイルを書き込めませんでした\r\n" + std::u16string(path) + u"\r\n" + error);
  return false;
}

// Waits, bounded, until the page is visible and not empty (network folders may lag behind).
void WaitForPage(std::u16string_view path, EventPump& pump) {
  for (int step = 0;; ++step) {
    pump.PumpEvents();
    // The test runs after each pump and before sleeping, so each loop checks 11 times and sleeps
    // at most 10.
    if (FileExists(path) || step >= kPageWaitSteps) break;
    pump.Sleep(kPageWaitStep);
  }
  for (int step = 0;; ++step) {
    pump.PumpEvents();
    if (FileHasContent(path) || step >= kPageWaitSteps) break;
    pump.Sleep(kPageWaitStep);
  }
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view end) {
  // Only the tail of text is upper-cased, so `end` must already be upper case.
  return text.size() >= end.size() && ToUpperAscii(text.substr(text.size() - end.size())) == end;
}

}  // namespace

std::optional<std::u16string> PrepareViewFile(MainSettings& form, Dialogs& dialogs,
                                              EventPump& pump) {
  // Nothing is built; a missing file is reported later by OpenViewFile.
  if (!form.devide && !form.createtitleindex) return form.outfile;

  if (form.outfile.empty() || form.outfile.front() != kPathSeparator) {
    ShowError(dialogs, u"出力ファイル名をフルパスで指定してください");
    return std::nullopt;
  }
  if (form.outfile.back() == kPathSeparator) {
    ShowError(dialogs, u"正しい出力ファイル名を指定してください");
    return std::nullopt;
  }
  const std::size_t last_separator = form.outfile.rfind(kPathSeparator);
  // The dot is searched only after the last separator. E.g. "/out/log" with mark "html" becomes
  // "/out/log.html".
  if (form.outfile.find(u'.', last_separator) == std::u16string::npos)
    form.outfile += u"." + form.output.mark;
  pump.PumpEvents();

  const std::u16string folder = form.outfile.substr(0, last_separator + 1);
  const std::u16string file_name = form.outfile.substr(last_separator + 1);
  const std::u16string base = file_name.substr(0, file_name.rfind(u'.'));

  std::vector<FoundFile> found;
  // Looks only in the output's own folder, not below it. It matches names that begin with base,
  // ignoring ASCII case, including pages from an earlier view.
  const long long count = SearchFile(folder, u"", false, found, 0, base + u"*", dialogs);
  if (count < 0) return std::nullopt;
  // No matching file: the output path is given, and OpenViewFile reports it missing.
  if (count == 0) return form.outfile;

  SortFoundFiles(found);
  // The pages are written in the output's charset, so the file names in them read as its files.
  const OutputCharset charset =
      ParseOutputCharset(form.output.charset).value_or(OutputCharset::ShiftJis);
  ListPage list = BuildListPage(base, found, form.devide, SplitConditionText(form), charset);
  // With only the title index on, the list is built but not written; it still supplies the first
  // message and index links for the frame page.
  if (form.devide && !WritePage(folder + base + u"_list.html", list.text, charset, dialogs))
    return std::nullopt;

  IndexPlacement placement = IndexPlacement::None;
  // The placement question is asked only when the list found a title index.
  if (!list.first_index.empty()) {
    dialogs.Beep();
    placement = dialogs.AskYesNo(kAppName,
                                 u"題名のインデックスファイルを左に表示しますか？\r\n"
                                 u"「はい」の時左に「いいえ」の時は下に表示します")
                    ? IndexPlacement::Left
                    : IndexPlacement::Bottom;
  }
  // Splitting with more than one message or index link makes the frame page a multi-file one.
  const bool multi_file = form.devide && (list.message_links > 1 || list.index_links > 1);
  const std::u16string frame_path = folder + base + u"_index.html";
  if (!WritePage(frame_path,
                 BuildFramePage(base, list.first_message, list.first_index, multi_file, placement,
                                charset),
                 charset, dialogs))
    return std::nullopt;
  WaitForPage(frame_path, pump);
  return frame_path;
}

bool OpenViewFile(std::u16string_view path, Dialogs& dialogs, Shell& shell) {
  if (!FileExists(path)) {
    ShowError(dialogs, u"ファイルが存在しません");
    return false;
  }
  bool started = false;
  // All extension tests ignore ASCII case, since EndsWithNoCase upper-cases the path's tail.
  if (EndsWithNoCase(path, u".DAT") || EndsWithNoCase(path, u".TXT") ||
      EndsWithNoCase(path, u".CSV") || EndsWithNoCase(path, u".TAB") ||
      EndsWithNoCase(path, u".ASC")) {
    started = shell.OpenInEditor(path);
  } else if (EndsWithNoCase(path, u".HTM") || EndsWithNoCase(path, u".HTML")) {
    started = shell.Open(path);
  } else {
    ShowError(dialogs, u"正しいファイルが指定されていません");
    return false;
  }
  if (!started) ShowError(dialogs, u"ファイルを開けませんでした\r\n" + std::u16string(path));
  return started;
}

void Command_View_Click(MainSettings& form, Dialogs& dialogs, EventPump& pump, Shell& shell) {
  std::optional<std::u16string> file = PrepareViewFile(form, dialogs, pump);
  if (file) OpenViewFile(*file, dialogs, shell);
}

}  // namespace threadminder
