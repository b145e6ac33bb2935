#include "harvest/journal_restore.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "harvest/output_io.h"
#include "text/cp932.h"
#include "text/path_text.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;

bool IsPlainFile(std::u16string_view path) {
  std::error_code error;
  return fs::symlink_status(ToPath(path), error).type() == fs::file_type::regular;
}

RunCondition FailedOn(std::u16string_view path, const std::error_code& error) {
  return RunCondition::Failed(FromUtf8(error.message()) + u"\r\n" + std::u16string(path));
}

RunCondition Remove(std::u16string_view path) {
  std::error_code error;
  if (IsPlainFile(path) && !fs::remove(ToPath(path), error) && error) return FailedOn(path, error);
  return RunCondition::Ok();
}

// Cuts `path` to `size` bytes and writes `closing` so that it ends there. A file shorter than
// `size` is left alone and named in `short_file`.
RunCondition CutBack(std::u16string_view path, long long size, const std::string& closing,
                     std::u16string& short_file) {
  const std::optional<std::uint64_t> now = OrdinaryFileSize(path);
  if (!now) return RunCondition::Ok();  // gone since: nothing of it to restore
  if (*now < static_cast<std::uint64_t>(size)) {
    short_file = std::u16string(path);
    return RunCondition::Ok();
  }
  std::error_code error;
  fs::resize_file(ToPath(path), static_cast<std::uintmax_t>(size), error);
  if (error) return FailedOn(path, error);
  if (closing.empty()) return RunCondition::Ok();
  OutputFile file;
  if (RunCondition opened = file.Open(path, /*append=*/false); !opened.ok()) return opened;
  if (RunCondition written = file.Write(closing, static_cast<std::uint64_t>(size)); !written.ok()) {
    return written;
  }
  return file.Close();
}

// A file back to how it was before the run entered it.
RunCondition PutBack(const FileBefore& before, std::u16string& short_file) {
  if (before.size < 0) return Remove(before.path);
  const long long kept = before.size - static_cast<long long>(before.tail.size());
  if (kept < 0) return RunCondition::Ok();
  return CutBack(before.path, kept, before.tail, short_file);
}

}  // namespace

FilesRestored RestoreJournaledFiles(const RunJournal& journal) {
  FilesRestored restored;
  auto step = [&](RunCondition condition) {
    if (restored.condition.ok()) restored.condition = std::move(condition);
  };
  if (journal.entering_index && journal.entering_index->path != journal.index_file) {
    step(PutBack(*journal.entering_index, restored.short_file));
  }
  if (journal.entering && journal.entering->path != journal.current_file) {
    step(PutBack(*journal.entering, restored.short_file));
  }
  if (!journal.current_file.empty() && journal.offset >= 0) {
    // A file that held only its slot is left empty, as the ending leaves it.
    const std::string closing = journal.offset > 0 ? journal.footer : std::string();
    step(CutBack(journal.current_file, journal.offset, closing, restored.short_file));
  }
  if (!journal.index_file.empty()) {
    step(journal.index_size < 0
             ? Remove(journal.index_file)
             : CutBack(journal.index_file, journal.index_size, {}, restored.short_file));
  }
  return restored;
}

}  // namespace threadminder
