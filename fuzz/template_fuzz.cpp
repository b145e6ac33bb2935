// ExpandTemplate with arbitrary templates, item values, item tags and replacement rules, two
// expansions in a row as one message's header and body (the rules compound across them).
// Input, Shift_JIS: template NUL values NUL tags NUL rules, where values and tags are one a line
// and a rule is a line "bf<TAB>af<TAB>timing". Run with a memory limit
// (fuzz/template_fuzz.options): an expansion that grows without bound is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/template_expansion.h"
#include "fuzz_support.h"
#include "text/cp932.h"

namespace {

using namespace threadminder;

std::vector<std::u16string> Split(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string> pieces;
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = text.find(separator, begin);
    pieces.emplace_back(text.substr(begin, end - begin));
    if (end == std::u16string_view::npos) return pieces;
    begin = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::Parts(fuzz::Bytes(data, size), 4);
  const std::u16string tmpl = DecodeSjis(parts[0]);
  std::vector<std::u16string> values = Split(DecodeSjis(parts[1]), u'\n');
  std::vector<ItemRule> items;
  for (const std::u16string& tag : Split(DecodeSjis(parts[2]), u'\n')) {
    ItemRule item;
    item.name = items.size() == 1 ? std::u16string(kItemReplyTo) : u"item";
    item.attr = tag;
    items.push_back(item);
  }
  std::vector<ReplaceRule> rules;
  if (!parts[3].empty()) {
    for (const std::u16string& line : Split(DecodeSjis(parts[3]), u'\n')) {
      const auto fields = Split(line, u'\t');
      rules.push_back(
          {fields[0], fields.size() > 1 ? fields[1] : u"", fields.size() > 2 ? fields[2] : u"0"});
    }
  }
  const TemplateContext context{u"http://127.0.0.1/read?mid=", u"", u"board", u"http://127.0.0.1/",
                                u"1"};
  const std::u16string header =
      ExpandTemplate(tmpl, values, items, rules, 12, 4, u"/tmp/out/a b.html", context);
  const std::u16string body = ExpandTemplate(tmpl, values, items, rules, 13, 0, {}, context);
  // Without a tag opening there is nothing to expand or strip (item tags, like every tag of
  // the bundled definitions, begin with "<@" here; a definition may choose other text).
  bool tags_open = true;
  for (const ItemRule& item : items) tags_open = tags_open && item.attr.starts_with(u"<@");
  if (tags_open && tmpl.find(u"<@") == std::u16string::npos) {
    TM_FUZZ_CHECK(header == tmpl && body == tmpl);
  }
  (void)StripTags(tmpl);
  return 0;
}
