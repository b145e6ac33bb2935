/*
 * Opens what a history entry points at: its output or frame page, its topic's address, or its
 * output folder, starting things through Shell and reporting failures through Dialogs.
 * OpenHistoryOutput splits outfile into folder, base name and extension. It then picks the frame
 * page and data file from the entry's split and title-index settings, and compares their
 * modification times read by StateOf. For split output, CurrentDataFile rebuilds the last split
 * file's name through OutputFileName.
 */
#include "view/history_open.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/main_settings.h"
#include "core/app_info.h"
#include "harvest/output_files.h"
#include "text/file_name.h"
#include "text/number.h"
#include "text/path_text.h"
#include "text/search.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;

// A file whose time cannot be read keeps the minimum time, so any readable time of the other file
// counts as newer.
struct FileState {
  bool exists = false;
  fs::file_time_type modified = fs::file_time_type::min();
};

FileState StateOf(std::u16string_view path) {
  FileState state;
  std::error_code ec;
  state.exists = fs::exists(ToPath(path), ec);
  if (state.exists) {
    const fs::file_time_type modified = fs::last_write_time(ToPath(path), ec);
    if (!ec) state.modified = modified;
  }
  return state;
}

// The file the run was writing last: the split suffix of the entry's split kind, none for a
// kind the run does not know (entries from before split kinds existed).
std::u16string CurrentDataFile(const HistoryEntry& e, std::u16string_view unsuffixed) {
  // Only the exact texts "0", "1" and "2" are accepted. Anything else, such as "1.0" or " 1",
  // leaves kind at -1.
  int kind = -1;
  if (e.devidekind == u"0") kind = 0;
  if (e.devidekind == u"1") kind = 1;
  if (e.devidekind == u"2") kind = 2;
  if (kind < 0) return std::u16string(unsuffixed);
  MainSettings form;
  form.outfile = e.outfile;
  form.devide = true;
  form.devidekind = kind;
  // A count of 0 never asks for the next number: the name is that of file_seq itself.
  return OutputFileName(form, RoundToWhole<std::int64_t>(ReadNumber(e.file_seq)), 0, false);
}

}  // namespace

bool OpenHistoryOutput(const HistoryEntry& e, Dialogs& dialogs, Shell& shell) {
  // Only the part after the last separator is searched for a dot, so a dot in a folder name is
  // never taken for the extension's.
  const std::size_t slash = e.outfile.rfind(kPathSeparator);
  const std::size_t name_start = slash == std::u16string::npos ? 0 : slash + 1;
  const std::u16string folder = e.outfile.substr(0, name_start);
  const std::u16string name = e.outfile.substr(name_start);
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos) {
    dialogs.ShowMessage(std::u16string(kAppName) + u"エラー", DialogIcon::Error,
                        u"出力ファイル名が不正なためファイルを開けません");
    return false;
  }
  const std::u16string base = name.substr(0, dot);
  // The viewer always writes its frame page as HTML, whatever the output's extension.
  const std::u16string frame_page = folder + base + u"_index.html";

  std::optional<std::u16string> frame;
  std::u16string data;
  // Any nonzero leading number turns splitting on, while the title index needs exactly 1.
  if (ReadNumber(e.devide) != 0) {
    frame = frame_page;
    data = CurrentDataFile(e, e.outfile);
  } else {
    if (ReadNumber(e.createtitleindex) == 1) frame = frame_page;
    data = e.outfile;
  }

  // With no frame page, its state stays "missing", so only the data file is considered.
  const FileState frame_state = frame ? StateOf(*frame) : FileState{};
  const FileState data_state = StateOf(data);
  std::u16string chosen;
  if (frame_state.exists && data_state.exists) {
    // On equal times the frame page wins.
    chosen = data_state.modified > frame_state.modified ? data : *frame;
  } else if (frame_state.exists) {
    chosen = *frame;
  } else if (data_state.exists) {
    chosen = data;
  } else {
    dialogs.ShowMessage(kAppName, DialogIcon::Error, u"ファイルが存在しません");
    return false;
  }
  // The text editor is tried only when the default application could not be started.
  return shell.Open(chosen) || shell.OpenInEditor(chosen);
}

bool OpenHistoryTopic(const HistoryEntry& e, Shell& shell) {
  const std::u16string url = e.url1 + e.last_msg_no + e.url2;
  const std::u16string scheme = ToUpperAscii(std::u16string_view(url).substr(0, 8));
  if (!scheme.starts_with(u"HTTP://") && !scheme.starts_with(u"HTTPS://")) return false;
  return shell.Open(url);
}

bool OpenHistoryFolder(const HistoryEntry& e, Dialogs& dialogs, Shell& shell) {
  const std::size_t slash = e.outfile.rfind(kPathSeparator);
  const std::u16string folder =
      slash == std::u16string::npos ? std::u16string() : e.outfile.substr(0, slash + 1);
  if (shell.Open(folder) || shell.OpenFolder(folder)) return true;
  dialogs.ShowMessage(kAppName, DialogIcon::Error, u"開けませんでした");
  return false;
}

}  // namespace threadminder
