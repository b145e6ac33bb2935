#include "core/template_expansion.h"

#include <algorithm>
#include <cstdint>

#include "core/app_info.h"
#include "text/file_name.h"
#include "text/number.h"
#include "text/search.h"
#include "text/text_find.h"

namespace threadminder {

namespace {

constexpr std::size_t kNotFound = std::u16string_view::npos;

void FoldAscii(std::u16string& text) {
  for (char16_t& c : text) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - (u'a' - u'A'));
  }
}

// The growing result. Replace does what an exact ReplaceAll does (every occurrence, left to
// right, the inserted text not searched again) with the fast search above.
class Expansion {
 public:
  explicit Expansion(std::u16string_view tmpl) : text_(tmpl) {}

  bool Has(std::u16string_view tag) const { return FindText(text_, tag) != kNotFound; }
  void Replace(std::u16string_view tag, std::u16string_view value) {
    std::size_t at = FindText(text_, tag);
    if (at == kNotFound) return;
    std::u16string out;
    out.reserve(text_.size() + value.size());
    std::size_t rest = 0;
    while (at != kNotFound) {
      out.append(text_, rest, at - rest);
      out.append(value);
      rest = at + tag.size();
      at = FindText(text_, tag, rest);
    }
    out.append(text_, rest);
    text_.swap(out);
  }
  const std::u16string& text() const { return text_; }

 private:
  std::u16string text_;
};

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
                              const TemplateContext& context) {
  const int digits = std::max(msg_digits, 0);
  Expansion out(tmpl);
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
  // only the rules that match it (ReplaceAll folds ASCII letters too) pay for a replacement.
  std::vector<const ReplaceRule*> rules;
  std::u16string folded_finds;
  for (const ReplaceRule& rule : changewords) {
    if (rule.bf.empty() || ReadNumber(rule.timing) == 1) continue;
    rules.push_back(&rule);
    folded_finds += rule.bf;
  }
  FoldAscii(folded_finds);
  std::u16string folded;
  for (std::u16string& value : item_values) {
    if (value.empty()) continue;
    folded = value;
    FoldAscii(folded);
    std::size_t find_at = 0;
    for (const ReplaceRule* rule : rules) {
      std::u16string_view find = std::u16string_view(folded_finds).substr(find_at, rule->bf.size());
      find_at += rule->bf.size();
      if (FindText(folded, find) == kNotFound) continue;
      value = ReplaceAll(value, rule->bf, rule->af, true);
      folded = value;
      FoldAscii(folded);
    }
  }

  if (msg_no) {
    const std::size_t count = std::min(items.size(), item_values.size());
    for (std::size_t i = 0; i < count; ++i) {
      const ItemRule& item = items[i];
      if (!out.Has(item.attr)) continue;
      const std::u16string& value = item_values[i];
      if (item.name == kItemReplyTo && IsNumeric(value)) {
        out.Replace(item.attr, FormatPadded(RoundToWhole<std::int64_t>(ReadNumber(value)), digits));
      } else {
        out.Replace(item.attr, value);
      }
    }
  }
  return StripTags(out.text());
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
