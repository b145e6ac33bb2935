/*
 * Holds the fixed facts about tmind's options and run settings. It maps each option to its kind of
 * value and the setting it sets, and each setting to its [main] keys in print order. SettingValue
 * turns MainSettings fields into readable text, and SettingSaved asks tmind.ini whether any key of
 * a setting is present.
 */
#include "cli/option_table.h"

#include <initializer_list>

#include "cli/terminal_dialogs.h"
#include "core/section_file.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

// Passed as ReadKey's default, so getting it back means the key is absent; a key stored with an
// empty value differs from it and counts as saved.
constexpr std::u16string_view kMissing = u"\x1f";  // no [main] value is ever this

struct SettingKeys {
  std::string_view setting;
  std::initializer_list<std::u16string_view> keys;
};

// The [main] keys behind each setting, in the order `tmind settings` prints them.
const SettingKeys kSettingKeys[] = {
    {"url1", {u"url1"}},
    {"url2", {u"url2"}},
    {"from", {u"from"}},
    {"to", {u"to"}},
    {"newest", {u"maxmsg"}},
    {"board", {u"bbs_file"}},
    {"type", {u"out_file"}},
    {"out", {u"outfile"}},
    {"topic-name", {u"topictofilename"}},
    {"split", {u"devide", u"devidekind"}},
    {"split-count", {u"devidecnt"}},
    {"split-date", {u"devidedatekind"}},
    {"split-size", {u"devidefilesize"}},
    {"index", {u"createtitleindex"}},
    {"no-blank", {u"nooutblank"}},
    {"timeout", {u"timeout"}},
    {"retry", {u"retry"}},
    {"proxy", {u"proxy", u"ip", u"port"}},
    {"error", {u"error"}},
};

std::string OnOff(bool value) { return value ? "on" : "off"; }

std::string Choice(int index, std::initializer_list<const char*> names) {
  // An index outside the names is printed as the bare number, e.g. Choice(5, {"day", "week",
  // "month"}) gives "5".
  if (index < 0 || index >= static_cast<int>(names.size())) return std::to_string(index);
  return names.begin()[index];
}

}  // namespace

const std::vector<OptionFacts>& OptionTable() {
  static const std::vector<OptionFacts> table = {
      {"", "--home", "folder", ""},
      {"", "--quiet", "", ""},
      {"", "--verbose", "", ""},
      {"run", "URL", "URL", ""},
      {"run", "--url1", "URL", "url1"},
      {"run", "--url2", "text", "url2"},
      {"run", "--from", "number", "from"},
      {"run", "--to", "number", "to"},
      {"run", "--newest", "", "newest"},
      {"run", "--board", "board file", "board"},
      {"run", "--type", "output type file", "type"},
      {"run", "--out", "path", "out"},
      {"run", "--topic-name", "", "topic-name"},
      {"run", "--split", "count|date|size|off", "split"},
      {"run", "--split-count", "number", "split-count"},
      {"run", "--split-date", "day|week|month", "split-date"},
      {"run", "--split-size", "number", "split-size"},
      {"run", "--index", "", "index"},
      {"run", "--no-blank", "", "no-blank"},
      {"run", "--timeout", "number", "timeout"},
      {"run", "--retry", "number", "retry"},
      {"run", "--proxy", "system|direct|HOST:PORT", "proxy"},
      {"run", "--error", "ask|ignore", "error"},
      {"history", "--detail", "number", ""},
      {"history", "--set", "number", ""},
      {"history", "--delete", "number", ""},
      {"history", "--follow", "number", ""},
      {"history", "--unfollow", "number", ""},
      {"history", "--comment", "number text", ""},
      {"refresh", "N", "number", ""},
  };
  return table;
}

const OptionFacts* FindOptionFacts(std::string_view command, std::string_view name) {
  for (const OptionFacts& facts : OptionTable()) {
    // Entries with an empty command are the options before the command, so they match under any
    // command. The first matching row in table order is returned.
    if (facts.name == name && (facts.command == command || facts.command.empty())) return &facts;
  }
  return nullptr;
}

std::vector<std::string_view> SettingNames() {
  std::vector<std::string_view> names;
  for (const SettingKeys& entry : kSettingKeys) names.push_back(entry.setting);
  return names;
}

std::string SettingValue(std::string_view setting, const MainSettings& s) {
  // The checks are separate ifs, not else-if. Text-valued settings fall through to TerminalField
  // at the end, while switches and choices return their words directly. An unknown setting yields
  // the field of an empty text.
  std::u16string text;
  if (setting == "url1") text = s.url1;
  if (setting == "url2") text = s.url2;
  if (setting == "from") text = s.from;
  if (setting == "to") text = s.to;
  if (setting == "newest") return OnOff(s.maxmsg);
  if (setting == "board") text = s.board.file.empty() ? u"(none)" : s.board.file;
  if (setting == "type") text = s.output.file.empty() ? u"(none)" : s.output.file;
  if (setting == "out") text = s.outfile;
  if (setting == "topic-name") return OnOff(s.topictofilename);
  if (setting == "split") {
    // With splitting off, "off" is shown whatever devidekind holds; otherwise 0, 1 and 2 name the
    // kind.
    return s.devide ? Choice(s.devidekind, {"count", "date", "size"}) : std::string("off");
  }
  if (setting == "split-count") text = s.devidecnt;
  if (setting == "split-date") return Choice(s.devidedatekind, {"day", "week", "month"});
  if (setting == "split-size") text = s.devidefilesize;
  if (setting == "index") return OnOff(s.createtitleindex);
  if (setting == "no-blank") return OnOff(s.nooutblank);
  if (setting == "timeout") text = s.timeout;
  if (setting == "retry") text = s.retry;
  if (setting == "proxy") {
    // Values 0 and 1 are named. Value 2 shows ip:port, which is then made inert like other file
    // text. Any other value prints as its number.
    if (s.proxy != 2) return Choice(s.proxy, {"system", "direct"});
    text = s.ip + u":" + s.port;
  }
  if (setting == "error") return Choice(s.error, {"ask", "ignore", "retry"});
  // Settings come from a file anyone may edit: shown inert.
  return TerminalField(text);
}

bool SettingSaved(std::string_view setting, std::u16string_view settings_path) {
  for (const SettingKeys& entry : kSettingKeys) {
    if (entry.setting != setting) continue;
    for (std::u16string_view key : entry.keys) {
      // Stops at the first of the setting's keys present in [main].
      if (ReadKey(settings_path, u"main", key, kMissing) != kMissing) return true;
    }
  }
  return false;
}

}  // namespace threadminder
