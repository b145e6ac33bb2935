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

// Most tags are absent from a given template: only a template that holds one is rebuilt.
void Replace(std::u16string& text, std::u16string_view tag, std::u16string_view value) {
  if (Has(text, tag)) text = ReplaceAll(text, tag, value);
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
  std::u16string out(tmpl);
  Replace(out, u"<@SYS_URL1>", context.url1);
  Replace(out, u"<@SYS_URL2>", context.url2);
  if (Has(out, u"<@SYS_SITE_URL>")) Replace(out, u"<@SYS_SITE_URL>", SiteUrl());
  Replace(out, u"<@SYS_APP_NAME>", kAppName);
  Replace(out, u"<@SYS_APP_VER>", kAppVersion);
  Replace(out, u"<@SYS_BBS_NAME>", context.bbs_name);
  Replace(out, u"<@SYS_BBS_URL>", context.bbs_url);
  Replace(out, u"<@SYS_BBS_FIRST_MSGNO>", context.bbs_first_msgno);
  Replace(out, u"<@SYS_TAB>", u"\t");
  Replace(out, u"<@SYS_CR>", u"\r");
  Replace(out, u"<@SYS_LF>", u"\n");
  if (file_path) {
    std::u16string_view name = FileNameOf(*file_path);
    if (Has(out, u"<@SYS_OUT_FILENAME>")) Replace(out, u"<@SYS_OUT_FILENAME>", EscapeUrl(name));
    Replace(out, u"<@SYS_OUT_FILENAME_ORIGIN>", name);
  }
  if (msg_no) Replace(out, u"<@SYS_MSG_NUM>", FormatPadded(*msg_no, digits));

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
    const std::u16string base = out;
    for (std::size_t i = 0; i < count; ++i) {
      const std::u16string& tag = items[i].attr;
      // An item without a value leaves its tag for a later item of the same tag, else for the
      // final strip (a tag not written "<@...>" stays in the text).
      if (tag.empty() || item_values[i].empty() || !Has(out, tag)) continue;
      const std::size_t found = CountOf(out, tag);
      const std::size_t value_size = inserted(i).size();
      // Checked before the text is built, so no expansion ever holds more than the bound.
      if (value_size > tag.size() &&
          (value_size - tag.size()) >
              (kExpansionBound - std::min(out.size(), kExpansionBound)) / found) {
        std::vector<std::optional<std::u16string>> values(count);
        for (std::size_t k = 0; k < count; ++k) {
          if (!items[k].attr.empty() && !item_values[k].empty() && Has(base, items[k].attr)) {
            values[k] = inserted(k);
          }
        }
        return StripTags(InsertWithoutRescan(base, items, values));
      }
      out = ReplaceAll(out, tag, inserted(i));
    }
  }
  return StripTags(out);
}

std::u16string StripTags(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = FindText(text, u"<@", pos);
    if (open == kNotFound) break;
    const std::size_t close = FindText(text, u">", open + 2);
    if (close == kNotFound) break;
    result.append(text.substr(pos, open - pos));
    pos = close + 1;
  }
  result.append(text.substr(std::min(pos, text.size())));
  return result;
}

}  // namespace threadminder
