#include "harvest/output_files.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "harvest/footer_slot.h"
#include "harvest/output_io.h"
#include "harvest/output_links.h"
#include "text/output_charset.h"
#include "text/same_text.h"

namespace threadminder {
namespace {

std::u16string Expand(HarvestRunState& run, const TemplateContext& context,
                      std::u16string_view tmpl, long long msg_no, int digits,
                      std::u16string_view file) {
  return ExpandTemplate(tmpl, run.item_values, run.board.items, run.board.changewords, msg_no,
                        digits, file, context, run.output.values);
}

// While the run writes a file whose output type has a footer, the file ends in a blank slot of
// kFooterSlot bytes: every message goes in front of it and the footer fills it in place. So an
// ending of any kind, a crash or a full disk leaves each file with exactly one slot at its end,
// and a later run that blanks the last 200 bytes never hits a message. A write that fails is
// taken back, so the file holds what it held before that write.
bool HasFooter(const HarvestRunState& run) { return !run.output.html3.empty(); }

const std::string& BlankSlot() {
  static const std::string blank(kFooterSlot, ' ');
  return blank;
}

RunCondition SizeUnknown(std::u16string_view path) { return ConditionFromErrno(errno, path); }

// Writes `bytes` at `offset`; on failure cuts the file back to `size` and keeps the error.
RunCondition WriteOrTakeBack(OutputFile& file, std::string_view bytes, std::uint64_t offset,
                             std::uint64_t size) {
  if (RunCondition written = file.Write(bytes, offset); !written.ok()) {
    file.Truncate(size);
    return written;
  }
  return RunCondition::Ok();
}

// `path` open in the run's kept file: the one already open when it is that file, else opened
// now (closing the other). A failure leaves the kept file closed.
RunCondition OpenKept(HarvestRunState& run, std::u16string_view path) {
  OutputFile& file = run.kept_file.file();
  if (file.IsOpenOn(path)) return RunCondition::Ok();
  file.Close();
  RunCondition opened = file.Open(path, /*append=*/false);
  if (!opened.ok()) file.Close();
  return opened;
}

// Closes the kept file when a step on it failed, so that a retry opens the file afresh.
RunCondition ClosedOnFailure(HarvestRunState& run, RunCondition condition) {
  if (!condition.ok()) run.kept_file.file().Close();
  return condition;
}

// Opens the file the run goes on writing: an empty one gets the header, a finished one has its
// footer slot blanked so that the messages follow the earlier ones; then the run's own slot.
// The file stays open for the messages.
RunCondition EnterFileOpen(HarvestRunState& run, const MainSettings& form,
                           std::u16string_view path) {
  // Opened afresh: the file may have been deleted or replaced since the run last had it.
  run.kept_file.file().Close();
  if (RunCondition opened = OpenKept(run, path); !opened.ok()) return opened;
  OutputFile& file = run.kept_file.file();
  // Just opened: the size was read then.
  const std::optional<std::uint64_t> known = file.KnownSize();
  if (!known) return SizeUnknown(path);
  const std::uint64_t size = *known;
  if (size == 0) {
    std::string bytes = EncodeOutput(Expand(run, MakeTemplateContext(form),
                                            WithNeighbourFiles(run.output.html1, run, form, path),
                                            run.msg_no, run.board.msg_keta, path),
                                     run.output.charset);
    if (HasFooter(run)) bytes += BlankSlot();
    if (RunCondition written = WriteOrTakeBack(file, bytes, 0, 0); !written.ok()) return written;
  } else if (HasFooter(run)) {
    // Room for the new slot first: on a full disk the file stays as it was.
    if (RunCondition grown = WriteOrTakeBack(file, BlankSlot(), size, size); !grown.ok()) {
      return grown;
    }
    if (size >= kFooterSlot) {
      if (RunCondition blanked = WriteOrTakeBack(file, BlankSlot(), size - kFooterSlot, size);
          !blanked.ok()) {
        return blanked;
      }
    }
  }
  return RunCondition::Ok();
}

RunCondition EnterFile(HarvestRunState& run, const MainSettings& form, std::u16string_view path) {
  return ClosedOnFailure(run, EnterFileOpen(run, form, path));
}

// Puts `bytes` in front of the blank slot at the end of `path`.
RunCondition WriteBeforeSlotOpen(HarvestRunState& run, std::u16string_view path,
                                 std::string bytes) {
  if (RunCondition opened = OpenKept(run, path); !opened.ok()) return opened;
  OutputFile& file = run.kept_file.file();
  // A file held open had its size read when this message checked that it is still there, one
  // opened now when it was opened.
  const std::optional<std::uint64_t> size = file.KnownSize() ? file.KnownSize() : file.Size();
  if (!size) return SizeUnknown(path);
  const std::uint64_t offset = *size >= kFooterSlot ? *size - kFooterSlot : *size;
  bytes += BlankSlot();  // in place: the message is not copied again
  if (RunCondition written = file.Write(bytes, offset); !written.ok()) {
    file.Truncate(*size);
    if (offset < *size) file.Write(BlankSlot(), offset);  // the slot as it was
    return written;
  }
  return RunCondition::Ok();
}

RunCondition WriteBeforeSlot(HarvestRunState& run, std::u16string_view path, std::string bytes) {
  return ClosedOnFailure(run, WriteBeforeSlotOpen(run, path, std::move(bytes)));
}

// Appends `bytes` to `path` in one write; a write that fails is cut off again.
RunCondition AppendKept(HarvestRunState& run, std::u16string_view path, std::string_view bytes) {
  if (RunCondition opened = OpenKept(run, path); !opened.ok()) return opened;
  OutputFile& file = run.kept_file.file();
  const std::optional<std::uint64_t> size = file.Size();
  if (!size) return ClosedOnFailure(run, SizeUnknown(path));
  if (RunCondition written = file.Write(bytes, *size); !written.ok()) {
    file.Truncate(*size);
    return ClosedOnFailure(run, written);
  }
  return RunCondition::Ok();
}

// Fills the slot at the end of `path` with the footer, in place. A file that holds nothing but
// the slot is left empty, as a file never written gets no footer.
RunCondition FillFooterSlot(HarvestRunState& run, const MainSettings& form,
                            std::u16string_view path, std::u16string_view next = {}) {
  // The run is done with the file: it is closed whatever happens below.
  OutputFile& file = run.kept_file.file();
  if (!HasFooter(run)) return file.IsOpenOn(path) ? file.Close() : RunCondition::Ok();
  if (RunCondition opened = OpenKept(run, path); !opened.ok()) return opened;
  const std::optional<std::uint64_t> size = file.Size();
  if (!size) {
    file.Close();
    return SizeUnknown(path);
  }
  if (*size == kFooterSlot) {
    file.Truncate(0);
    return file.Close();
  }
  if (*size > 0) {
    const std::u16string footer =
        Expand(run, MakeTemplateContext(form),
               WithNeighbourFiles(run.output.html3, run, form, path, next), 0, 0, path);
    const std::uint64_t offset = *size > kFooterSlot ? *size - kFooterSlot : *size;
    if (RunCondition written = file.Write(FooterSlotBytes(footer, run.output.charset), offset);
        !written.ok()) {
      file.Close();
      return written;
    }
  }
  return file.Close();
}

}  // namespace

bool WillEnterFile(const HarvestRunState& run, std::u16string_view target, bool first_message) {
  if (first_message || !run.footer_due || !SameText(run.current_file, target)) return true;
  // The file held open answers without a look-up of its path.
  const OutputFile& kept = run.kept_file.file();
  return kept.IsOpenOn(target) ? !run.kept_file.StillLinkedFor(run.msg_no) : !PathExists(target);
}

RunCondition SwitchFile(HarvestRunState& run, const MainSettings& form, bool first_message) {
  const std::u16string target = OutputFileName(form, run.file_seq, run.file_count, false);

  // Leaving a file the run has written to: it gets its footer before anything else happens.
  if (run.footer_due && !SameText(run.current_file, target)) {
    // The file the series moves on to; a date split going back to an older file has none.
    const std::u16string_view next =
        run.file_seq > run.prev_file_seq ? std::u16string_view(target) : std::u16string_view();
    if (RunCondition left = FillFooterSlot(run, form, run.current_file, next); !left.ok()) {
      return left;
    }
    run.footer_due = false;
  }

  const bool staying = !WillEnterFile(run, target, first_message);
  run.current_file = target;
  if (staying) return RunCondition::Ok();

  if (RunCondition entered = EnterFile(run, form, target); !entered.ok()) return entered;
  run.footer_due = true;
  return RunCondition::Ok();
}

RunCondition WriteMessage(HarvestRunState& run, const MainSettings& form) {
  if (form.nooutblank && run.all_items_empty) return RunCondition::Ok();
  const TemplateContext context = MakeTemplateContext(form);
  const std::u16string& file = run.current_file;

  if (run.written_msg_no != run.msg_no) {
    std::string text = EncodeOutput(
        LinkReplies(run.output.html2,
                    Expand(run, context, run.output.html2, run.msg_no, run.board.msg_keta, file),
                    run, form),
        run.output.charset);
    if (HasFooter(run)) text.reserve(text.size() + kFooterSlot);
    RunCondition written = RunCondition::Ok();
    if (!HasFooter(run)) {
      written = AppendKept(run, file, text);
    } else if (run.footer_due) {
      written = WriteBeforeSlot(run, file, std::move(text));
    } else {
      text += BlankSlot();
      written = AppendKept(run, file, text);
    }
    if (!written.ok()) return written;
    run.written_msg_no = run.msg_no;
    run.footer_due = true;
  }

  if (!form.createtitleindex) return RunCondition::Ok();
  const std::u16string index = OutputFileName(form, run.file_seq, run.file_count, true);
  std::u16string entry;
  if (!PathExists(index)) {
    entry = Expand(run, context, run.output.html1_idx, run.msg_no, run.board.msg_keta, file);
  }
  entry += Expand(run, context, run.output.html2_idx, run.msg_no, run.board.msg_keta, file);
  return AppendLine(index, entry, run.output.charset);
}

RunCondition WriteFooter(HarvestRunState& run, const MainSettings& form) {
  if (!run.footer_due || run.current_file.empty()) return RunCondition::Ok();
  if (RunCondition closed = FillFooterSlot(run, form, run.current_file); !closed.ok()) {
    return closed;
  }
  run.footer_due = false;
  return RunCondition::Ok();
}

std::string FooterSlotFor(HarvestRunState& run, const MainSettings& form,
                          std::u16string_view path) {
  if (!HasFooter(run)) return {};
  return FooterSlotBytes(Expand(run, MakeTemplateContext(form),
                                WithNeighbourFiles(run.output.html3, run, form, path), 0, 0, path),
                         run.output.charset);
}

std::optional<std::uint64_t> WrittenSize(const HarvestRunState& run, std::u16string_view path) {
  std::optional<std::uint64_t> size = OrdinaryFileSize(path);
  if (size && run.footer_due && HasFooter(run) && path == run.current_file &&
      *size >= kFooterSlot) {
    *size -= kFooterSlot;
  }
  return size;
}

RunCondition AppendLine(std::u16string_view path, std::u16string_view text, OutputCharset charset) {
  std::string bytes = EncodeOutput(text, charset);
  bytes += "\r\n";
  return AppendBytes(path, bytes);
}

}  // namespace threadminder
