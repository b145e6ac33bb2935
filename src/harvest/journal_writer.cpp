#include "harvest/journal_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "app/settings_file.h"
#include "core/atomic_file.h"
#include "harvest/history_update.h"
#include "harvest/output_files.h"
#include "harvest/output_io.h"
#include "harvest/run_start_up.h"
#include "text/cp932.h"
#include "text/path_text.h"
#include "text/same_text.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;

// Only the files the journal still tracks: a long split series must not make the journal, which
// is written after every message, grow with it.
void KeepTrackedCreated(RunJournal& journal) {
  auto tracked = [&](const std::u16string& path) {
    return SameText(path, journal.current_file) || SameText(path, journal.index_file) ||
           (journal.entering && SameText(path, journal.entering->path)) ||
           (journal.entering_index && SameText(path, journal.entering_index->path));
  };
  std::erase_if(journal.created, [&](const std::u16string& path) { return !tracked(path); });
}

// Past this size the journal starts again with its newest record alone.
constexpr std::uint64_t kJournalRestartSize = 256 * 1024;

// Appends a record of what changed since the last one (a kill mid-write leaves a cut record
// that readers pass over). The first record of a run, one after the file has grown large, and
// one that could not be appended (a full disk, a size limit) replace the file atomically with a
// whole record alone.
RunCondition WriteJournal(RunContext& context) {
  KeepTrackedCreated(context.journal);
  OutputFile& file = context.journal_file;
  if (file.IsOpen()) {
    // Brings journal_base up to the journal; the whole record below does not depend on it.
    const std::string change = FormatJournalChange(context.journal_base, context.journal);
    if (context.journal_size + change.size() <= kJournalRestartSize) {
      if (file.Write(change).ok()) {
        context.journal_size += change.size();
        return RunCondition::Ok();
      }
      file.Truncate(context.journal_size);
    }
  }
  file.Close();
  const std::u16string path = JournalPath(context.where.app_dir);
  const std::string record = FormatJournal(context.journal);
  std::u16string error;
  if (!WriteFileAtomically(path, record, &error, Durability::Unsynced)) {
    return RunCondition::Failed(error + u"\r\n" + path);
  }
  context.journal_written = true;
  context.journal_size = record.size();
  context.journal_base = context.journal;
  // Not open: the next record replaces the file again.
  file.Open(path, /*append=*/true);
  return RunCondition::Ok();
}

long long SizeOrAbsent(std::u16string_view path) {
  const std::optional<std::uint64_t> size = OrdinaryFileSize(path);
  return size ? static_cast<long long>(*size) : -1;
}

// `path` as it is now; nullopt when something other than an ordinary file is there (the run's
// write will fail on it and nothing needs undoing). One look-up of the path for the usual cases
// (no file yet, an ordinary file): a split run enters a new file for every few messages.
std::optional<FileBefore> Before(std::u16string_view path, bool keep_slot) {
  FileBefore file{std::u16string(path), -1, {}};
  const std::string native = ToPath(path).string();
  struct stat info {};
  if (::lstat(native.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return file;  // as std::filesystem says not_found
    return std::nullopt;
  }
  if (S_ISLNK(info.st_mode) && ::stat(native.c_str(), &info) != 0) return std::nullopt;
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  file.size = static_cast<long long>(info.st_size);
  if (keep_slot && file.size > 0) {
    std::optional<std::string> tail = ReadFileTail(path, kFooterSlot);
    if (!tail) return std::nullopt;
    file.tail = std::move(*tail);
  }
  return file;
}

void NoteCreated(RunJournal& journal, const std::optional<FileBefore>& file) {
  if (!file || file->size >= 0) return;
  auto& created = journal.created;
  if (std::find(created.begin(), created.end(), file->path) == created.end()) {
    created.push_back(file->path);
  }
}

std::u16string IndexFileOf(const RunContext& context) {
  const HarvestRunState& run = context.run;
  if (!context.form.createtitleindex) return {};
  return OutputFileName(context.form, run.file_seq, run.file_count, true);
}

// EntryToUpdate without a scan of the whole history after every message of a topic it does not
// hold yet: the answer stays -1 while the history and the compared fields stay as they were.
int EntryToJournal(RunContext& context) {
  const int index = context.run.history_index;
  if (index >= 0 && index < static_cast<int>(context.history.size())) return index;
  const MainSettings& form = context.form;
  std::optional<HistoryEntry>& absent = context.journal_absent_probe;
  // Compared with the form itself: no probe is made after every message of a new topic.
  if (absent && context.journal_absent_count == context.history.size() &&
      context.journal_absent_kind == form.devide && SameText(absent->url1, form.url1) &&
      SameText(absent->url2, form.url2) && SameText(absent->out_file, form.output.file) &&
      SameText(absent->outfile, form.outfile) &&
      SameText(absent->devidekind, NumberText(form.devidekind))) {
    return -1;
  }
  HistoryEntry probe = MakeHistoryProbe(form);
  const int found = context.history.FindHistoryEntry(probe, context.form.devide);
  if (found < 0) {
    absent = std::move(probe);
    context.journal_absent_count = context.history.size();
    context.journal_absent_kind = context.form.devide;
  } else {
    absent.reset();
  }
  return found;
}

// The history entry and the settings that a stop starting the next run at `next_start` saves.
void RecordStopState(RunContext& context, long long next_start) {
  RunJournal& journal = context.journal;
  const MainSettings& form = context.form;
  const int index = EntryToJournal(context);
  // Assigned in place, so that the strings keep their buffers from one message to the next.
  HistoryEntry& match = journal.match;
  if (index >= 0) {
    const HistoryStore& history = context.history;
    const auto stored = [&](int field) {
      return history.Field(static_cast<std::size_t>(index), field);
    };
    match.url1.assign(stored(kHistoryUrl1));
    match.url2.assign(stored(kHistoryUrl2));
    match.out_file.assign(stored(kHistoryOutFile));
    match.outfile.assign(stored(kHistoryOutfile));
    match.devidekind.assign(stored(kHistoryDevideKind));
    journal.match_kind = true;
    // FillHistoryEntry sets every other field, the totals from what these hold.
    journal.entry.total_count.assign(stored(kHistoryTotalCount));
    journal.entry.total_seconds.assign(stored(kHistoryTotalSeconds));
    journal.entry.comment.assign(stored(kHistoryComment));
  } else {
    for (int field = 0; field < kHistoryFieldCount; ++field) {
      HistoryField(journal.entry, field).clear();
    }
    match.url1 = form.url1;
    match.url2 = form.url2;
    match.out_file = form.output.file;
    match.outfile = form.outfile;
    match.devidekind = context.journal_absent_probe ? context.journal_absent_probe->devidekind
                                                    : NumberText(form.devidekind);
    journal.match_kind = form.devide;
  }
  FillHistoryEntry(context, journal.entry);
  journal.handled = true;
  // The form's keys with the start moved on (no copy of the form: it holds the output type's
  // templates).
  AssignSettingsKeys(form, journal.settings);
  for (auto& [key, value] : journal.settings) {
    if (SameText(key, u"from")) value = NumberText(static_cast<double>(next_start));
  }
}

}  // namespace

void BeginJournal(RunContext& context) {
  const HarvestRunState& run = context.run;
  RunJournal& journal = context.journal;
  journal = RunJournal{};
  journal.topic_url = context.form.url1 + context.form.url2;
  journal.topic_title = run.topic_title;
  journal.next_msg_no = run.from_no;
  journal.file_seq = run.file_seq;
  journal.file_count = run.file_count;
}

RunCondition JournalBeforeEntering(RunContext& context, std::u16string_view target) {
  RunJournal& journal = context.journal;
  std::u16string& seen_absent = context.run.seen_absent;
  if (!seen_absent.empty() && SameText(seen_absent, target)) {
    journal.entering = FileBefore{std::u16string(target), -1, {}};
  } else {
    journal.entering = Before(target, !context.run.output.html3.empty());
  }
  seen_absent.clear();
  const std::u16string index = IndexFileOf(context);
  journal.entering_index.reset();
  if (!index.empty()) journal.entering_index = Before(index, false);
  NoteCreated(journal, journal.entering);
  NoteCreated(journal, journal.entering_index);
  return WriteJournal(context);
}

RunCondition JournalAfterMessage(RunContext& context) {
  HarvestRunState& run = context.run;
  RunJournal& journal = context.journal;
  journal.entering.reset();
  journal.entering_index.reset();
  journal.topic_title = run.topic_title;
  journal.next_msg_no = run.msg_no + 1;
  journal.file_seq = run.file_seq;
  journal.file_count = run.file_count;

  journal.current_file.clear();
  journal.offset = -1;
  journal.footer.clear();
  if (run.footer_due && !run.current_file.empty()) {
    // The file the run holds open tells its size without a look-up of its path.
    const OutputFile& kept = run.kept_file.file();
    const std::optional<std::uint64_t> open_size =
        kept.IsOpenOn(run.current_file) ? kept.KnownSize() : std::nullopt;
    const long long size =
        open_size ? static_cast<long long>(*open_size) : SizeOrAbsent(run.current_file);
    const bool slot = !run.output.html3.empty() && size >= static_cast<long long>(kFooterSlot);
    if (size >= 0) {
      journal.current_file = run.current_file;
      journal.offset = slot ? size - static_cast<long long>(kFooterSlot) : size;
      journal.footer = FooterSlotFor(run, context.form, run.current_file);
    }
  }

  const std::u16string index = IndexFileOf(context);
  const bool was_absent = SameText(journal.index_file, index) && journal.index_size < 0;
  journal.index_file = index;
  journal.index_size = index.empty() ? -1 : SizeOrAbsent(index);
  if (was_absent && journal.index_size >= 0) {
    NoteCreated(journal, FileBefore{index, -1, {}});
  }
  RecordStopState(context, run.msg_no + 1);
  return WriteJournal(context);
}

RunCondition JournalRunEnding(RunContext& context) {
  if (!context.journal_written) return RunCondition::Ok();
  RunJournal& journal = context.journal;
  const int index = context.run.history_index;
  if (journal.handled && index >= 0 && index < static_cast<int>(context.history.size())) {
    context.history.CopyEntry(static_cast<std::size_t>(index), journal.entry);
  }
  journal.settings = SettingsKeys(context.form);
  return WriteJournal(context);
}

bool RemoveJournal(RunContext& context, std::u16string* error) {
  context.journal_file.Close();
  const std::u16string_view app_dir = context.where.app_dir;
  std::error_code ec;
  fs::remove(ToPath(JournalPath(app_dir)), ec);
  if (ec && error != nullptr) *error = FromUtf8(ec.message());
  return !ec;
}

}  // namespace threadminder
