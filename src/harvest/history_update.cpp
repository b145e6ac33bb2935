/*
 * Keeps the run's topic entry in the history: EntryToUpdate picks the entry (the index remembered
 * in the run while it is in range, else a search by the form's probe), FillHistoryEntry writes the
 * form's and the run's values over it, and UpdateHistoryEntry copies the stored entry, fills it
 * and either replaces it or appends it.
 */
#include "harvest/history_update.h"

#include <cmath>

#include "harvest/run_start_up.h"
#include "text/number.h"

namespace threadminder {
namespace {

// Boolean settings are stored in the history as the text "1" or "0".
std::u16string Flag(bool value) { return value ? u"1" : u"0"; }

}  // namespace

int EntryToUpdate(const RunContext& context) {
  const int index = context.run.history_index;
  if (index >= 0 && index < static_cast<int>(context.history.size())) return index;
  return context.history.FindHistoryEntry(MakeHistoryProbe(context.form), context.form.devide);
}

void FillHistoryEntry(const RunContext& context, HistoryEntry& entry) {
  const HarvestRunState& run = context.run;
  const MainSettings& form = context.form;
  entry.url1 = form.url1;
  entry.url2 = form.url2;
  entry.from = form.from;
  entry.to = form.to;
  entry.maxmsg = Flag(form.maxmsg);
  entry.bbs_file = form.board.file;
  entry.out_file = form.output.file;
  entry.outfile = form.outfile;
  entry.topictofilename = Flag(form.topictofilename);
  entry.createtitleindex = Flag(form.createtitleindex);
  entry.nooutblank = Flag(form.nooutblank);
  entry.devide = Flag(form.devide);
  entry.devidekind = NumberText(form.devidekind);
  entry.devidecnt = form.devidecnt;
  entry.file_seq = NumberText(static_cast<double>(run.file_seq));
  entry.file_count = NumberText(static_cast<double>(run.file_count));
  entry.devidedatekind = NumberText(form.devidedatekind);
  entry.devidefilesize = form.devidefilesize;
  entry.bbs_name = form.board.name;
  entry.topic_title = run.topic_title;
  entry.last_msg_no = NumberText(static_cast<double>(run.last_msg_no));
  entry.last_date = FormatDateTime(context.host.clock.Now(), u"yyyy/mm/dd hh:nn:ss");
  // Totals add up across runs: a stored total_count of "120" plus a done_count of 30 is stored as
  // "150".
  entry.total_count =
      NumberText(std::round(ReadNumber(entry.total_count)) + static_cast<double>(run.done_count));
  entry.total_seconds = NumberText(std::round(ReadNumber(entry.total_seconds)) +
                                   static_cast<double>(SecondsSinceStart(context)));
}

void UpdateHistoryEntry(RunContext& context) {
  HistoryStore& history = context.history;
  int index = EntryToUpdate(context);
  HistoryEntry entry;
  // Copied first so that the fields FillHistoryEntry leaves alone, the comment among them, and the
  // earlier totals survive.
  if (index >= 0) history.CopyEntry(static_cast<std::size_t>(index), entry);
  FillHistoryEntry(context, entry);
  if (index < 0) {
    index = static_cast<int>(history.size());
    history.Append(entry);
  } else {
    history.SetEntry(static_cast<std::size_t>(index), entry);
  }
  // Remembered so that a later call finds this entry at once and does not append it a second time.
  context.run.history_index = index;
}

}  // namespace threadminder
