#include "text/file_name.h"

#include <array>

#include "text/cp932.h"
#include "text/search.h"

namespace threadminder {
namespace {

constexpr std::array<std::u16string_view, 4> kDeviceNames = {u"AUX", u"CON", u"PRN", u"NUL"};

// The name, upper-cased, is the device name alone or with an extension.
bool IsDeviceName(std::u16string_view name, std::u16string_view device) {
  if (name.size() < 3) return false;
  if (ToUpperAscii(name.substr(0, 3)) != device) return false;
  return name.size() == 3 || name[3] == u'.';
}

std::u16string Hyphenate(std::u16string_view letters) {
  std::u16string out;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    if (i > 0) out.push_back(u'-');
    out.push_back(letters[i]);
  }
  return out;
}

std::u16string_view Replacement(char16_t c) {
  switch (c) {
    case u'/':
      return u"／";
    case u'\\':
      return u"＼";
    case u'*':
      return u"＊";
    case u',':
      return u"，";
    case u'<':
      return u"＜";
    case u'>':
      return u"＞";
    case u'|':
      return u"｜";
    case u'?':
      return u"？";
    case u':':
      return u"：";
    case u'"':
      return u"QUOTE";
    case u'\t':
      return u"TAB";
    case u'\n':
      return u"LF";
    case u'\r':
      return u"CR";
    default:
      return {};
  }
}

bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F; }

std::size_t Utf8Length(char16_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  return 3;  // a lone surrogate is written as U+FFFD, also 3 bytes
}

// The longest start of `name` that fits `budget` UTF-8 bytes, keeping surrogate pairs whole.
std::u16string_view FitUtf8(std::u16string_view name, std::size_t budget) {
  std::size_t used = 0;
  std::size_t i = 0;
  while (i < name.size()) {
    std::size_t units = 1;
    std::size_t bytes = Utf8Length(name[i]);
    if (name[i] >= 0xD800 && name[i] < 0xDC00 && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
        name[i + 1] < 0xE000) {
      units = 2;
      bytes = 4;
    }
    if (used + bytes > budget) break;
    used += bytes;
    i += units;
  }
  return name.substr(0, i);
}

bool OnlyDots(std::u16string_view name) {
  return name.find_first_not_of(u'.') == std::u16string_view::npos;
}

}  // namespace

bool CheckFileName(std::u16string_view path, std::u16string* offending) {
  std::u16string problem;
  std::size_t slash = path.rfind(kPathSeparator);
  std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  auto has = [&](char16_t c) { return path.find(c) != std::u16string_view::npos; };

  // The separator swaps roles: "/" separates, so "\" is what is refused.
  struct CharTest {
    char16_t c;
    std::u16string_view shown;
  };
  static constexpr CharTest kBefore[] = {{u'\\', u"\\"}, {u'*', u"*"}, {u',', u","}, {u'<', u"<"},
                                         {u'>', u">"},   {u'|', u"|"}, {u'?', u"?"}};
  static constexpr CharTest kAfter[] = {{u'"', u"\""},
                                        {u'\t', u"(タブ)"},
                                        {u'\n', u"(ラインフィード)"},
                                        {u'\r', u"(キャリッジリターン)"}};

  if (TrimSpaces(path).empty()) {
    problem = u"(未入力)";
  }
  for (const CharTest& test : kBefore) {
    if (problem.empty() && has(test.c)) problem = test.shown;
  }
  if (problem.empty() && name.find(u':') != std::u16string_view::npos) problem = u":";
  for (const CharTest& test : kAfter) {
    if (problem.empty() && has(test.c)) problem = test.shown;
  }
  for (std::u16string_view device : kDeviceNames) {
    if (problem.empty() && IsDeviceName(name, device)) problem = device;
  }
  // The path is stored as Shift_JIS (history, settings), so every character must come back as
  // itself from there.
  for (std::size_t i = 0; problem.empty() && i < path.size(); ++i) {
    if (SjisCanHold(path[i])) continue;
    std::size_t units = 1;
    if (path[i] >= 0xD800 && path[i] < 0xDC00 && i + 1 < path.size() && path[i + 1] >= 0xDC00 &&
        path[i + 1] < 0xE000) {
      units = 2;
    }
    problem = path.substr(i, units);
  }

  if (offending != nullptr) *offending = problem;
  return problem.empty();
}

std::u16string MakeFileName(std::u16string_view title, const DateTime& now) {
  const std::u16string stamp = FormatDateTime(now, u"yyyymmdd-hhnnss");
  if (TrimSpaces(title).empty()) return stamp;

  // The look-alike replacements in one pass (none of them yields a character replaced later);
  // other control characters are dropped.
  std::u16string name;
  name.reserve(title.size());
  for (char16_t c : title) {
    std::u16string_view replacement = Replacement(c);
    if (!replacement.empty()) {
      name += replacement;
    } else if (!IsControl(c)) {
      name.push_back(c);
    }
  }

  // Device names: the upper-case spelling is hyphenated wherever it occurs; a name that still
  // begins with the device name in other letter case gets its first three letters hyphenated.
  for (std::u16string_view device : kDeviceNames) {
    if (!IsDeviceName(name, device)) continue;
    name = ReplaceAll(name, device, Hyphenate(device));
    if (IsDeviceName(name, device)) name = Hyphenate(name.substr(0, 3)) + name.substr(3);
  }

  name = std::u16string(FitUtf8(name, kFileNameMaxBytes - kFileNameReserveBytes));
  if (TrimSpaces(name).empty() || OnlyDots(name)) return stamp;
  return name;
}

}  // namespace threadminder
