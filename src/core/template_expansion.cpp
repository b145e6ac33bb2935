#include "core/template_expansion.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/app_info.h"
#include "text/file_name.h"
#include "text/number.h"
#include "text/search.h"
#include "text/text_find.h"

namespace threadminder {

namespace {

constexpr std::size_t kNotFound = std::u16string_view::npos;

bool Has(std::u16string_view text, std::u16string_view tag) {
  return FindText(text, tag) != kNotFound;
}

// Occurrences as ReplaceAll replaces them: left to right, not overlapping.
std::size_t CountOf(std::u16string_view text, std::u16string_view tag) {
  std::size_t count = 0;
  for (std::size_t at = FindText(text, tag); at != kNotFound;
       at = FindText(text, tag, at + tag.size())) {
    ++count;
  }
  return count;
}

// The text being expanded and where each "<@" in it starts. A tag that begins with "<@" can
// only occur at one of those places, so the two dozen look-ups of an expansion compare at a
// few places instead of scanning the text.
class MarkedText {
 public:
  explicit MarkedText(std::u16string_view text) : text_(text) { Mark(); }

  const std::u16string& text() const { return text_; }
  const std::vector<std::size_t>& marks() const { return marks_; }

  bool Has(std::u16string_view tag) const {
    if (!Marked(tag)) return threadminder::Has(text_, tag);
    for (std::size_t at : marks_) {
      if (At(at, tag)) return true;
    }
    return false;
  }

  std::size_t Count(std::u16string_view tag) const {
    if (!Marked(tag)) return CountOf(text_, tag);
    std::size_t count = 0;
    std::size_t rest = 0;
    for (std::size_t at : marks_) {
      if (at < rest || !At(at, tag)) continue;
      ++count;
      rest = at + tag.size();
    }
    return count;
  }

  // As ReplaceAll; the text is rebuilt only when it holds the tag. The new text's marks are
  // carried over from the text between the tags, taken from the value, and looked for where
  // two pieces meet, so the new text is not scanned again.
  void Replace(std::u16string_view tag, std::u16string_view value) {
    if (!Marked(tag)) {
      if (threadminder::Has(text_, tag)) Assign(ReplaceAll(text_, tag, value));
      return;
    }
    const std::size_t count = Count(tag);
    if (count == 0) return;
    FindEveryPair(value, u'<', u'@', value_marks_);
    next_.clear();
    next_marks_.clear();
    // Sized once: growing by appends would move the text and the marks several times.
    next_.reserve(text_.size() - count * tag.size() + count * value.size());
    next_marks_.reserve(marks_.size() + count * (value_marks_.size() + 2));
    // A "<" that ends the new text so far and an "@" that begins the next piece.
    auto join = [&](char16_t next) {
      if (!next_.empty() && next_.back() == u'<' && next == u'@')
        next_marks_.push_back(next_.size() - 1);
    };
    std::size_t rest = 0;
    for (std::size_t at : marks_) {
      if (at < rest) continue;  // inside a tag just replaced
      if (!At(at, tag)) {
        next_marks_.push_back(next_.size() + (at - rest));  // its piece is appended later
        continue;
      }
      next_.append(text_, rest, at - rest);
      if (!value.empty()) {
        join(value.front());
        for (std::size_t v : value_marks_) next_marks_.push_back(next_.size() + v);
        next_.append(value);
      }
      rest = at + tag.size();
      if (rest < text_.size()) join(text_[rest]);
    }
    next_.append(text_, rest);
    text_.swap(next_);
    marks_.swap(next_marks_);
  }

  void Assign(std::u16string text) {
    text_ = std::move(text);
    Mark();
  }

 private:
  static bool Marked(std::u16string_view tag) {
    return tag.size() >= 2 && tag[0] == u'<' && tag[1] == u'@';
  }
  // Compared from the end: tags share their start ("<@SYS_") and their ">", so most differ at
  // once there.
  bool At(std::size_t at, std::u16string_view tag) const {
    if (text_.size() - at < tag.size()) return false;
    const char16_t* p = text_.data() + at;
    for (std::size_t k = tag.size(); k-- > 0;) {
      if (p[k] != tag[k]) return false;
    }
    return true;
  }
  void Mark() { FindEveryPair(text_, u'<', u'@', marks_); }

  std::u16string text_;
  std::vector<std::size_t> marks_;
  // Reused by each Replace: the text being built, its marks, the value's marks.
  std::u16string next_;
  std::vector<std::size_t> next_marks_;
  std::vector<std::size_t> value_marks_;
};

// A piece of the result: template text, where tags are still looked for, or an inserted value.
struct Piece {
  std::u16string text;
  bool inserted = false;
};

// Each value only where the template holds its tag: inserted values are never searched again.
std::u16string InsertWithoutRescan(
    std::u16string_view base, const std::vector<ItemRule>& items,
    const std::vector<std::optional<std::u16string>>& inserted_values) {
  std::vector<Piece> pieces{{std::u16string(base), false}};
  for (std::size_t i = 0; i < inserted_values.size(); ++i) {
    const std::u16string& tag = items[i].attr;
    if (tag.empty() || !inserted_values[i]) continue;
    std::vector<Piece> next;
    for (Piece& piece : pieces) {
      if (piece.inserted || !Has(piece.text, tag)) {
        next.push_back(std::move(piece));
        continue;
      }
      std::size_t from = 0;
      for (std::size_t at = FindText(piece.text, tag); at != kNotFound;
           at = FindText(piece.text, tag, from)) {
        next.push_back({piece.text.substr(from, at - from), false});
        next.push_back({*inserted_values[i], true});
        from = at + tag.size();
      }
      next.push_back({piece.text.substr(from), false});
    }
    pieces = std::move(next);
  }
  std::size_t size = 0;
  for (const Piece& piece : pieces) size += piece.text.size();
  std::u16string out;
  out.reserve(size);
  for (const Piece& piece : pieces) out += piece.text;
  return out;
}

// StripTags given where each "<@" of the text starts.
std::u16string StripTagsAt(std::u16string_view text, const std::vector<std::size_t>& marks) {
  std::u16string result;
  result.reserve(text.size());
  std::size_t pos = 0;
  for (std::size_t open : marks) {
    if (open < pos) continue;
    const std::size_t close = FindText(text, u">", open + 2);
    if (close == kNotFound) break;
    result.append(text.substr(pos, open - pos));
    pos = close + 1;
  }
  result.append(text.substr(std::min(pos, text.size())));
  return result;
}

std::u16string_view FileNameOf(std::u16string_view path) {
  std::size_t slash = path.rfind(kPathSeparator);
  return slash == std::u16string_view::npos ? std::u16string_view() : path.substr(slash + 1);
}

}  // namespace

std::u16string ExpandTemplate(std::u16string_view tmpl, std::vector<std::u16string>& item_values,
                              const std::vector<ItemRule>& items,
                              const std::vector<ReplaceRule>& changewords,
                              std::optional<long long> msg_no, int msg_digits,
                              std::optional<std::u16string_view> file_path,
                              const TemplateContext& context, std::span<const ValueShape> shapes) {
  const int digits = std::max(msg_digits, 0);
  MarkedText out(tmpl);
  out.Replace(u"<@SYS_URL1>", context.url1);
  out.Replace(u"<@SYS_URL2>", context.url2);
  if (out.Has(u"<@SYS_SITE_URL>")) out.Replace(u"<@SYS_SITE_URL>", SiteUrl());
  out.Replace(u"<@SYS_APP_NAME>", kAppName);
  out.Replace(u"<@SYS_APP_VER>", kAppVersion);
  out.Replace(u"<@SYS_BBS_NAME>", context.bbs_name);
  out.Replace(u"<@SYS_BBS_URL>", context.bbs_url);
  out.Replace(u"<@SYS_BBS_FIRST_MSGNO>", context.bbs_first_msgno);
  out.Replace(u"<@SYS_TAB>", u"\t");
  out.Replace(u"<@SYS_CR>", u"\r");
  out.Replace(u"<@SYS_LF>", u"\n");
  if (file_path) {
    std::u16string_view name = FileNameOf(*file_path);
    if (out.Has(u"<@SYS_OUT_FILENAME>")) out.Replace(u"<@SYS_OUT_FILENAME>", EscapeUrl(name));
    out.Replace(u"<@SYS_OUT_FILENAME_ORIGIN>", name);
  }
  if (msg_no && out.Has(u"<@SYS_MSG_NUM>")) {
    out.Replace(u"<@SYS_MSG_NUM>", FormatPadded(*msg_no, digits));
  }

  // The rules change the stored values, so they apply again at every later expansion. Each value
  // goes through the rules on its own, so values can be the outer loop: a value is folded once and
  // only the rules that match it pay for a replacement.
  std::vector<std::pair<const ReplaceRule*, std::u16string>> rules;  // with the folded `bf`
  for (const ReplaceRule& rule : changewords) {
    if (rule.bf.empty() || ReadNumber(rule.timing) == 1) continue;
    rules.emplace_back(&rule, ToUpperAscii(rule.bf));
  }
  // Without rules no value needs folding (most boards have none).
  for (std::u16string& value : item_values) {
    if (rules.empty()) break;
    if (value.empty()) continue;
    std::u16string folded = ToUpperAscii(value);
    for (const auto& [rule, folded_bf] : rules) {
      if (!Has(folded, folded_bf)) continue;
      value = ReplaceAll(value, rule->bf, rule->af, true);
      folded = ToUpperAscii(value);
    }
  }

  if (msg_no) {
    const std::size_t count = std::min(items.size(), item_values.size());
    // What each item inserts: the reply-to number padded, then the output's shapes; a value
    // that needs neither goes in as it stands, without a copy.
    std::vector<std::optional<std::u16string>> made(count);
    auto inserted = [&](std::size_t i) -> const std::u16string& {
      const std::u16string& value = item_values[i];
      const bool reply_to = items[i].name == kItemReplyTo && IsNumeric(value);
      if (!reply_to && shapes.empty()) return value;
      if (!made[i]) {
        made[i] = ShapeValue(
            reply_to ? FormatPadded(RoundToWhole<std::int64_t>(ReadNumber(value)), digits) : value,
            shapes);
      }
      return *made[i];
    };
    const std::u16string base = out.text();
    for (std::size_t i = 0; i < count; ++i) {
      const std::u16string& tag = items[i].attr;
      // An item without a value leaves its tag for a later item of the same tag, else for the
      // final strip (a tag not written "<@...>" stays in the text).
      if (tag.empty() || item_values[i].empty() || !out.Has(tag)) continue;
      const std::size_t found = out.Count(tag);
      const std::size_t value_size = inserted(i).size();
      const std::size_t size = out.text().size();
      // Checked before the text is built, so no expansion ever holds more than the bound.
      if (value_size > tag.size() &&
          (value_size - tag.size()) > (kExpansionBound - std::min(size, kExpansionBound)) / found) {
        std::vector<std::optional<std::u16string>> values(count);
        for (std::size_t k = 0; k < count; ++k) {
          if (!items[k].attr.empty() && !item_values[k].empty() && Has(base, items[k].attr)) {
            values[k] = inserted(k);
          }
        }
        return StripTags(InsertWithoutRescan(base, items, values));
      }
      out.Replace(tag, inserted(i));
    }
  }
  return StripTagsAt(out.text(), out.marks());
}

std::u16string StripTags(std::u16string_view text) {
  std::vector<std::size_t> marks;
  FindEveryPair(text, u'<', u'@', marks);
  return StripTagsAt(text, marks);
}

}  // namespace threadminder
