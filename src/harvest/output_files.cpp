#include "harvest/output_files.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "harvest/footer_slot.h"
#include "harvest/output_io.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

std::u16string Expand(HarvestRunState& run, const TemplateContext& context,
                      std::u16string_view tmpl, long long msg_no, int digits,
                      std::u16string_view file) {
  return ExpandTemplate(tmpl, run.item_values, run.board.items, run.board.changewords, msg_no,
                        digits, file, context);
}

// Closes `path` with its footer slot; a file left empty gets none.
RunCondition AppendFooterSlot(HarvestRunState& run, const MainSettings& form,
                              std::u16string_view path) {
  OutputFile file;
  if (RunCondition opened = file.Open(path, /*append=*/true); !opened.ok()) return opened;
  const std::optional<std::uint64_t> size = file.Size();
  if (size.value_or(0) > 0 && !run.output.html3.empty()) {
    const std::u16string footer =
        Expand(run, MakeTemplateContext(form), run.output.html3, 0, 0, path);
    if (RunCondition written = file.Write(FooterSlotBytes(footer)); !written.ok()) return written;
  }
  return file.Close();
}

// Opens the file the run goes on writing: an empty one gets the header, a finished one has its
// footer slot blanked so that the messages follow the earlier ones.
RunCondition EnterFile(HarvestRunState& run, const MainSettings& form, std::u16string_view path) {
  OutputFile file;
  if (RunCondition opened = file.Open(path, /*append=*/false); !opened.ok()) return opened;
  const std::uint64_t size = file.Size().value_or(0);
  if (size == 0) {
    const std::u16string header = Expand(run, MakeTemplateContext(form), run.output.html1,
                                         run.msg_no, run.board.msg_keta, path);
    if (RunCondition written = file.Write(EncodeSjis(header), 0); !written.ok()) return written;
  } else if (size >= kFooterSlot && !run.output.html3.empty()) {
    const std::string blank(kFooterSlot, ' ');
    if (RunCondition written = file.Write(blank, size - kFooterSlot); !written.ok()) return written;
  }
  return file.Close();
}

}  // namespace

RunCondition SwitchFile(HarvestRunState& run, const MainSettings& form, bool first_message) {
  const std::u16string target = OutputFileName(form, run.file_seq, run.file_count, false);

  // Leaving a file the run has written to: it gets its footer before anything else happens.
  if (run.footer_due && run.current_file != target) {
    if (RunCondition left = AppendFooterSlot(run, form, run.current_file); !left.ok()) return left;
    run.footer_due = false;
  }

  const bool staying =
      !first_message && run.footer_due && run.current_file == target && PathExists(target);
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
    const std::u16string text =
        Expand(run, context, run.output.html2, run.msg_no, run.board.msg_keta, file);
    if (RunCondition written = AppendBytes(file, EncodeSjis(text)); !written.ok()) return written;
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
  return AppendLine(index, entry);
}

RunCondition WriteFooter(HarvestRunState& run, const MainSettings& form) {
  if (!run.footer_due || run.current_file.empty()) return RunCondition::Ok();
  if (RunCondition closed = AppendFooterSlot(run, form, run.current_file); !closed.ok()) {
    return closed;
  }
  run.footer_due = false;
  return RunCondition::Ok();
}

RunCondition AppendLine(std::u16string_view path, std::u16string_view text) {
  std::string bytes = EncodeSjis(text);
  bytes += "\r\n";
  return AppendBytes(path, bytes);
}

}  // namespace threadminder
