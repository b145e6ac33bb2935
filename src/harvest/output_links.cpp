#include "harvest/output_links.h"

#include <cmath>
#include <cstdint>

#include "harvest/output_files.h"
#include "harvest/output_io.h"
#include "text/file_name.h"
#include "text/number.h"
#include "text/search.h"

namespace threadminder {
namespace {

// Message numbers stay below this, so no arithmetic on them can overflow.
constexpr long long kMaxReplyNumber = 999'999'999;

bool IsCountSplit(const MainSettings& form) { return form.devide && form.devidekind == 0; }
bool IsSizeSplit(const MainSettings& form) { return form.devide && form.devidekind == 2; }

std::u16string_view FileNameOf(std::u16string_view path) {
  const std::size_t slash = path.rfind(kPathSeparator);
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

std::u16string LinkName(std::u16string_view path) { return EscapeUrl(FileNameOf(path)); }

// The file before `file` in its series, when it exists.
std::u16string PreviousFile(const HarvestRunState& run, const MainSettings& form,
                            std::u16string_view file) {
  if (!form.devide) return {};
  long long seq = 0;
  if (file == OutputFileName(form, run.file_seq, 0, false)) {
    seq = run.file_seq;
  } else if (file == OutputFileName(form, run.prev_file_seq, 0, false)) {
    seq = run.prev_file_seq;
  } else {
    return {};
  }
  long long before = 0;
  if (IsCountSplit(form) || IsSizeSplit(form)) {
    before = seq - 1;
  } else if (seq == run.file_seq && run.prev_file_seq < run.file_seq) {
    // A date split knows the file it came from only while it is moving on.
    before = run.prev_file_seq;
  }
  if (before < 1) return {};
  std::u16string path = OutputFileName(form, before, 0, false);
  return PathExists(path) ? LinkName(path) : std::u16string();
}

long long FloorDiv(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Where message `number` is written: the file name for the link, empty for the current file.
std::u16string FileOfMessage(const HarvestRunState& run, const MainSettings& form,
                             long long number) {
  if (!IsCountSplit(form)) return {};
  // The split compares its count with devidecnt as written, so 2.6 puts two in each file.
  const long long per_file = RoundToWhole<std::int64_t>(std::floor(ReadNumber(form.devidecnt)));
  if (per_file < 1 || run.file_count < 1) return {};
  // The current message is at position file_count of file file_seq; numbers run on from it.
  const long long position = run.file_count + (number - run.msg_no);
  const long long seq = run.file_seq + FloorDiv(position - 1, per_file);
  if (seq < 1 || seq == run.file_seq) return {};
  return LinkName(OutputFileName(form, seq, 0, false));
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A reply mark at `pos` (&gt;&gt;, ＞＞ or ≫) followed by a number: the number and the length
// of the mark with its digits; 0 when there is none.
std::size_t ReplyAt(std::u16string_view text, std::size_t pos, long long& number) {
  std::size_t digits = pos;
  for (std::u16string_view mark : {u"&gt;&gt;", u"＞＞", u"≫"}) {
    if (text.substr(pos).starts_with(mark)) {
      digits = pos + mark.size();
      break;
    }
  }
  if (digits == pos) return 0;
  std::size_t end = digits;
  number = 0;
  while (end < text.size() && IsDigit(text[end]) && end - digits < 9) {
    number = number * 10 + (text[end] - u'0');
    ++end;
  }
  if (end == digits || (end < text.size() && IsDigit(text[end]))) return 0;
  if (number < 1 || number > kMaxReplyNumber) return 0;
  return end - pos;
}

// The first characters of the reply marks ReplyAt knows.
bool MayStartReply(char16_t c) { return c == u'&' || c == u'＞' || c == u'≫'; }

bool StartsWithNoCase(std::u16string_view text, std::u16string_view head) {
  if (text.size() < head.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != head[i]) return false;
  }
  return true;
}

}  // namespace

std::u16string WithNeighbourFiles(std::u16string_view tmpl, const HarvestRunState& run,
                                  const MainSettings& form, std::u16string_view file,
                                  std::u16string_view next) {
  std::u16string out(tmpl);
  if (out.find(kPrevFileTag) != std::u16string::npos) {
    out = ReplaceAll(out, kPrevFileTag, PreviousFile(run, form, file));
  }
  if (out.find(kNextFileTag) != std::u16string::npos) {
    out = ReplaceAll(out, kNextFileTag, next.empty() ? std::u16string() : LinkName(next));
  }
  return out;
}

std::u16string LinkReplies(std::u16string_view tmpl, std::u16string expanded,
                           const HarvestRunState& run, const MainSettings& form) {
  if (tmpl.find(kReplyLinksTag) == std::u16string_view::npos) return expanded;
  const int digits = run.board.msg_keta;
  auto href = [&](long long number) {
    return FileOfMessage(run, form, number) + u"#" + FormatPadded(number, digits);
  };
  std::u16string out;
  out.reserve(expanded.size());
  const std::u16string_view text = expanded;
  std::size_t pos = 0;
  while (pos < text.size()) {
    long long number = 0;
    if (text[pos] == u'<' && StartsWithNoCase(text.substr(pos), u"<a ")) {
      // A whole link whose text is a reply mark gets the reply's address; any other link,
      // and one left open, stays as it is.
      const std::size_t open_end = text.find(u'>', pos);
      std::size_t close = std::u16string_view::npos;
      for (std::size_t i = open_end; i != std::u16string_view::npos && i < text.size(); ++i) {
        if (text[i] == u'<' && StartsWithNoCase(text.substr(i), u"</a>")) {
          close = i;
          break;
        }
      }
      if (close == std::u16string_view::npos) {
        out.append(text.substr(pos));
        break;
      }
      const std::u16string_view inner = text.substr(open_end + 1, close - open_end - 1);
      const std::size_t length = ReplyAt(inner, 0, number);
      if (length > 0 && length == inner.size()) {
        out += u"<a href=\"" + href(number) + u"\">";
        out.append(inner);
        out += u"</a>";
      } else {
        out.append(text.substr(pos, close + 4 - pos));
      }
      pos = close + 4;
      continue;
    }
    if (text[pos] == u'<') {
      // Any other tag goes out whole: a reply mark inside an attribute is not a link.
      const std::size_t end = text.find(u'>', pos);
      const std::size_t stop = end == std::u16string_view::npos ? text.size() : end + 1;
      out.append(text.substr(pos, stop - pos));
      pos = stop;
      continue;
    }
    if (const std::size_t length = MayStartReply(text[pos]) ? ReplyAt(text, pos, number) : 0;
        length > 0) {
      out += u"<a href=\"" + href(number) + u"\">";
      out.append(text.substr(pos, length));
      out += u"</a>";
      pos += length;
      continue;
    }
    // Plain text up to the next character that could start a tag or a reply mark goes out in
    // one piece: a message is mostly such text.
    std::size_t stop = pos + 1;
    while (stop < text.size() && !MayStartReply(text[stop]) && text[stop] != u'<') ++stop;
    out.append(text.substr(pos, stop - pos));
    pos = stop;
  }
  return out;
}

}  // namespace threadminder
