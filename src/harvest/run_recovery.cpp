/*
 * Brings a run that never reached its ending back to its last complete message, using the journal
 * left in the home folder. RecoverInterruptedRun takes the home lock, reads the newest usable
 * journal state, and restores the output files first. It then restores the history entry, only
 * when a message was handled, and the tmind.ini keys. It removes the journal last, so any failure
 * returns with the journal still there for the next start; a journal that cannot be used is
 * renamed aside by Discard.
 */
#include "harvest/run_recovery.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/home_lock.h"
#include "core/app_info.h"
#include "core/atomic_file.h"
#include "core/file_size_limit.h"
#include "core/profile_writer.h"
#include "core/save_report.h"
#include "harvest/journal_restore.h"
#include "harvest/run_journal.h"
#include "history/history_store.h"
#include "text/cp932.h"
#include "text/date_time.h"
#include "text/path_text.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;

// A journal that cannot be used is kept under another name for a person to look at, so that
// the next start does not trip over it again.
Recovery Discard(const std::u16string& journal_path, std::u16string_view why, Dialogs& dialogs,
                 const Clock& clock) {
  // The suffix stamps the time to the second, so journals set aside at different moments keep
  // apart.
  const std::u16string target =
      journal_path + u".bad-" + FormatDateTime(clock.Now(), u"yyyymmdd-hhnnss");
  std::error_code error;
  // Renaming rather than removing keeps the bytes to look at and frees the journal name, so the
  // next start returns Nothing.
  fs::rename(ToPath(journal_path), ToPath(target), error);
  std::u16string text = u"前回の取得の記録を使えないため、復元できませんでした\r\n";
  text += why;
  // If the rename fails the journal keeps its own name, so this is Failed rather than Discarded:
  // the next start will meet it again.
  if (error) {
    ReportSaveFailure(dialogs, text, journal_path, FromUtf8(error.message()));
    return Recovery::Failed;
  }
  dialogs.ShowMessage(kAppName, DialogIcon::Warning,
                      text + u"\r\n記録は次の名前で残しました\r\n" + target);
  return Recovery::Discarded;
}

// The topic's entry as the journal has it: the entry it replaces keeps its comment.
bool RecoverHistory(const RunJournal& journal, const AppPaths& paths, Dialogs& dialogs,
                    const Clock& clock) {
  HistoryStore history;
  history.LoadHistory(paths.history_path, dialogs, clock);
  // First looks for the entry as it stood at the start of the run, comparing the split kind only
  // when match_kind says so.
  int index = history.FindHistoryEntry(journal.match, journal.match_kind);
  // The ending may have saved the entry under its new name already.
  if (index < 0) index = history.FindHistoryEntry(journal.entry, true);
  HistoryEntry entry;
  // Found under neither name: an empty entry is appended, so the topic still gets its history
  // line.
  if (index < 0) {
    index = static_cast<int>(history.size());
    history.Append(entry);
  } else {
    history.CopyEntry(static_cast<std::size_t>(index), entry);
  }
  // Every field but the last comes from the journal; the last, the comment, keeps the stored
  // value, or stays empty for an appended entry.
  for (int field = 0; field < kHistoryFieldCount - 1; ++field) {
    HistoryField(entry, field) = HistoryField(journal.entry, field);
  }
  history.SetEntry(static_cast<std::size_t>(index), entry);
  return SaveHistoryReported(history, paths.history_path, dialogs);
}

bool RecoverSettings(const RunJournal& journal, const AppPaths& paths, Dialogs& dialogs) {
  // Nothing journaled for [main] means nothing to write, and recovery goes on.
  if (journal.settings.empty()) return true;
  std::u16string error;
  if (WriteProfileStrings(paths.settings_path, u"main", journal.settings, &error)) return true;
  ReportSaveFailure(dialogs, kSettingsNotSaved, paths.settings_path, error);
  return false;
}

std::u16string RecoveredText(const RunJournal& journal) {
  std::u16string text =
      u"前回の取得が正常に終了していなかったため、書き込み済みのメッセージまでを復元しました\r\n";
  text += journal.topic_title.empty() ? journal.topic_url : journal.topic_title;
  text +=
      u"\r\n次はメッセージ番号" + FromUtf8(std::to_string(journal.next_msg_no)) + u"から取得します";
  return text;
}

}  // namespace

Recovery RecoverInterruptedRun(const AppPaths& paths, Dialogs& dialogs, const Clock& clock) {
  // Done before any save, including the ones recovery itself makes.
  TreatFileSizeLimitAsWriteError();
  // Runs even when no journal exists.
  RemoveStaleTemporaries(paths.app_dir);
  const std::u16string journal_path = JournalPath(paths.app_dir);
  std::error_code missing;
  // Only a journal that is surely absent ends here; another status failure goes on to the read,
  // which discards what it cannot use.
  if (fs::symlink_status(ToPath(journal_path), missing).type() == fs::file_type::not_found) {
    return Recovery::Nothing;
  }
  // A held lock means the journal belongs to a live run, which must be left alone; the lock is
  // kept until return while files are changed.
  const HomeLock lock(paths.app_dir);
  if (lock.state() == HomeLock::State::InUse) return Recovery::InUse;
  if (!lock.held()) {
    ReportHomeLockRefusal(dialogs, lock);
    return Recovery::Failed;
  }

  std::string bytes;
  std::optional<RunJournal> journal;
  if (ReadWholeFile(journal_path, bytes)) journal = ParseNewestJournal(bytes);
  if (!journal) {
    return Discard(journal_path, u"記録が読み込めません", dialogs, clock);
  }
  const FilesRestored files = RestoreJournaledFiles(*journal);
  if (!files.condition.ok()) {
    dialogs.ShowMessage(
        kAppName, DialogIcon::Error,
        u"前回の取得の出力ファイルを復元できませんでした\r\n" + files.condition.text);
    return Recovery::Failed;
  }
  // A file shorter than its journaled offset cannot be brought to the journaled state, so the
  // journal is set aside, naming that file.
  if (!files.short_file.empty()) {
    return Discard(journal_path, u"ファイルが記録より短くなっています: " + files.short_file,
                   dialogs, clock);
  }
  if (journal->handled && !RecoverHistory(*journal, paths, dialogs, clock)) {
    return Recovery::Failed;
  }
  if (!RecoverSettings(*journal, paths, dialogs)) return Recovery::Failed;

  std::error_code error;
  // Only reached when every restore above succeeded.
  fs::remove(ToPath(journal_path), error);
  if (error) {
    ReportSaveFailure(dialogs, u"ファイルを削除できませんでした", journal_path,
                      FromUtf8(error.message()));
    return Recovery::Failed;
  }
  dialogs.ShowMessage(kAppName, DialogIcon::Information, RecoveredText(*journal));
  return Recovery::Recovered;
}

}  // namespace threadminder
