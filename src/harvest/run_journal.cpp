/*
 * Turns a RunJournal into text records and back. A whole record lists every field, and a change
 * record lists only what differs from the state before it; both end with a checksum line and
 * "end". Writer builds a record's Shift_JIS bytes, Reader splits a decoded record into key/value
 * lines, and ChangeWriter and ChangeReader wrap them to write or apply only differences.
 * FormatJournalChange brings its base up to the journal as it writes. ParseNewestJournal replays a
 * file of appended records in order and returns the last state that reads.
 */
#include "harvest/run_journal.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "text/cp932.h"
#include "text/same_text.h"

namespace threadminder {
namespace {

constexpr std::u16string_view kFirstLine = u"threadminder-journal 1";
constexpr std::u16string_view kChangeFirstLine = u"threadminder-journal-change 1";
// The change record's first line as raw bytes, so record starts can be found in the file without
// decoding it.
constexpr std::string_view kChangeFirstLineBytes = "threadminder-journal-change 1";
constexpr std::u16string_view kLastLine = u"end";

// Line breaks and backslashes escaped, and whatever Shift_JIS cannot hold as \uXXXX.
std::u16string Escape(std::u16string_view text) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'\\') {
      out += u"\\\\";
    } else if (c == u'\r') {
      out += u"\\r";
    } else if (c == u'\n') {
      out += u"\\n";
    } else if (!SjisCanHold(c)) {
      out += u"\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

std::optional<std::u16string> Unescape(std::u16string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    if (text[i] == u'\\') {
      out += u'\\';
    } else if (text[i] == u'r') {
      out += u'\r';
    } else if (text[i] == u'n') {
      out += u'\n';
    } else if (text[i] == u'u' && i + 4 < text.size()) {
      int value = 0;
      for (int k = 1; k <= 4; ++k) {
        const int digit = HexDigit(text[i + k]);
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
      }
      out += static_cast<char16_t>(value);
      i += 4;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// Expects two hex digits per byte, in either case. An odd length or a non-hex digit rejects the
// value.
std::optional<std::string> FromHex(std::u16string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
  }
  return out;
}

// The whole text must be the number. Empty text, a leading plus, spaces, trailing characters or a
// value beyond long long all give nullopt.
std::optional<long long> ParseNumber(std::u16string_view text) {
  const std::string ascii = ToUtf8(text);
  long long value = 0;
  auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (error != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
  return value;
}

// Writes the record's bytes directly: it is made after every message, so plain ASCII values
// (most of them) skip the escaping and the encoder.
class Writer {
 public:
  // Reserves room up front; FormatJournalChange asks for less, since a change record carries only
  // what differs.
  explicit Writer(std::size_t expected = 4096) { bytes_.reserve(expected); }
  void Line(std::string_view text) {
    bytes_ += text;
    bytes_ += "\r\n";
  }
  void Text(std::string_view key, std::u16string_view value) {
    Key(key);
    bool plain = true;
    // A value of ASCII with no backslash or line break is copied byte for byte. Anything else is
    // escaped and then encoded, so no value can add a line of its own.
    for (char16_t c : value) plain = plain && c < 0x80 && c != u'\\' && c != u'\r' && c != u'\n';
    if (plain) {
      for (char16_t c : value) bytes_ += static_cast<char>(c);
    } else {
      bytes_ += EncodeSjis(Escape(value));
    }
    bytes_ += "\r\n";
  }
  void Count(std::string_view key, long long value) {
    Key(key);
    bytes_ += std::to_string(value);
    bytes_ += "\r\n";
  }
  // Writes lowercase hex, two digits per byte, so bytes 0x0A 0xFF become "0aff".
  void Bytes(std::string_view key, std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    Key(key);
    for (unsigned char b : value) {
      bytes_ += kHex[b >> 4];
      bytes_ += kHex[b & 0xF];
    }
    bytes_ += "\r\n";
  }
  // An absent file writes nothing. A present one writes key, key_size and key_tail, which
  // Reader::Before needs all together.
  void Before(std::string_view key, const std::optional<FileBefore>& file) {
    if (!file) return;
    Text(key, file->path);
    Count(std::string(key) + "_size", file->size);
    Bytes(std::string(key) + "_tail", file->tail);
  }
  std::string& bytes() { return bytes_; }

 private:
  void Key(std::string_view key) {
    bytes_ += key;
    bytes_ += '=';
  }
  std::string bytes_;
};

// The journal's lines as key and value; repeated keys ("created", "setting.*") keep their order.
class Reader {
 public:
  // Accepts a record only when every line ends in CRLF, the first line is `first_line`, and each
  // line after it has an '=' with a value Unescape accepts. The line "end" must also be the last
  // one.
  bool Load(std::u16string_view text, std::u16string_view first_line) {
    std::size_t start = 0;
    bool first = true;
    bool ended = false;
    while (start < text.size()) {
      const std::size_t end = text.find(u"\r\n", start);
      if (end == std::u16string_view::npos) return false;
      const std::u16string_view line = text.substr(start, end - start);
      start = end + 2;
      if (first) {
        if (line != first_line) return false;
        first = false;
        continue;
      }
      if (ended) return false;
      if (line == kLastLine) {
        ended = true;
        continue;
      }
      const std::size_t equals = line.find(u'=');
      if (equals == std::u16string_view::npos) return false;
      std::optional<std::u16string> value = Unescape(line.substr(equals + 1));
      if (!value) return false;
      lines_.emplace_back(std::u16string(line.substr(0, equals)), std::move(*value));
    }
    return ended;
  }

  bool Has(std::u16string_view key) const { return Find(key) != nullptr; }
  // Searches linearly and the first match wins, so only the first value of a repeated key is seen
  // here; repeated keys are read through lines().
  const std::u16string* Find(std::u16string_view key) const {
    for (const auto& [name, value] : lines_) {
      if (name == key) return &value;
    }
    return nullptr;
  }
  bool Text(std::u16string_view key, std::u16string& out) const {
    const std::u16string* value = Find(key);
    if (value == nullptr) return false;
    out = *value;
    return true;
  }
  bool Count(std::u16string_view key, long long& out) const {
    const std::u16string* value = Find(key);
    std::optional<long long> number = value ? ParseNumber(*value) : std::nullopt;
    if (!number) return false;
    out = *number;
    return true;
  }
  bool Bytes(std::u16string_view key, std::string& out) const {
    const std::u16string* value = Find(key);
    std::optional<std::string> bytes = value ? FromHex(*value) : std::nullopt;
    if (!bytes) return false;
    out = std::move(*bytes);
    return true;
  }
  bool Before(std::u16string_view key, std::optional<FileBefore>& out) const {
    FileBefore file;
    // A missing path means no file and leaves `out` unchanged. A path without both its size and
    // its tail rejects the record.
    if (!Text(key, file.path)) return true;  // optional
    const std::u16string prefix(key);
    if (!Count(prefix + u"_size", file.size) || !Bytes(prefix + u"_tail", file.tail)) {
      return false;
    }
    out = std::move(file);
    return true;
  }
  const std::vector<std::pair<std::u16string, std::u16string>>& lines() const { return lines_; }

 private:
  std::vector<std::pair<std::u16string, std::u16string>> lines_;
};

// kMatchKeys and kMatchFields are paired by index (match.url1 holds HistoryEntry::url1, and so
// on), and both writing and reading walk them in this order.
constexpr std::string_view kMatchKeys[] = {"match.url1", "match.url2", "match.out_file",
                                           "match.outfile", "match.devidekind"};
constexpr std::u16string HistoryEntry::*kMatchFields[] = {
    &HistoryEntry::url1, &HistoryEntry::url2, &HistoryEntry::out_file, &HistoryEntry::outfile,
    &HistoryEntry::devidekind};
constexpr std::string_view kSettingPrefix = "setting.";
// The entry's fields up to the comment, which a run never touches.
constexpr int kEntryFields = kHistoryFieldCount - 1;

// Returns the keys entry.0 through entry.(kEntryFields - 1), built once on first use and reused by
// every later call.
const std::string& EntryKey(int index) {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> all;
    for (int i = 0; i < kEntryFields; ++i) all.push_back("entry." + std::to_string(i));
    return all;
  }();
  return keys[static_cast<std::size_t>(index)];
}

// FNV-1a over the record's bytes, 16 hex digits.
std::string Checksum(std::string_view bytes) {
  // Each byte is XORed into the hash before the multiply, in the order FNV-1a needs; the product
  // wraps modulo 2^64.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char b : bytes) {
    hash ^= b;
    hash *= 1099511628211ull;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(16, '0');
  // Fills the text from the right, so the hash's lowest nibble lands in the last digit and the
  // text reads most significant first.
  for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = kHex[hash & 0xF];
  return text;
}

// The check line covers every byte before it: a record cut short or overwritten in part
// is refused as a whole.
bool CheckedRecord(std::string_view bytes) {
  // The last check= must start a line and be followed only by its checksum and the end line. Bytes
  // after end, or any changed byte before check=, fail the match.
  const std::size_t check = bytes.rfind("check=");
  return check != std::string_view::npos && (check == 0 || bytes[check - 1] == '\n') &&
         bytes.substr(check) == "check=" + Checksum(bytes.substr(0, check)) + "\r\nend\r\n";
}

// Appends the checksum of everything written so far plus the end line, so it must be the record's
// last step.
void Close(std::string& bytes) { bytes += "check=" + Checksum(bytes) + "\r\nend\r\n"; }

// Two absent files count as the same; one absent and one present do not.
bool SameBefore(const std::optional<FileBefore>& a, const std::optional<FileBefore>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return a->path == b->path && a->size == b->size && a->tail == b->tail;
}

// True only for lists of the same length whose paths are SameText-equal pair by pair, in order.
bool SameTexts(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b) {
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(),
      [](const std::u16string& x, const std::u16string& y) { return SameText(x, y); });
}

// Compares only the setting names, position by position; the caller compares the values.
bool SameKeys(const std::vector<std::pair<std::u16string, std::u16string>>& a,
              const std::vector<std::pair<std::u16string, std::u16string>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!SameText(a[i].first, b[i].first)) return false;
  }
  return true;
}

// Writes a line for each value of `now` that differs from `was`, and brings `was` up to it.
class ChangeWriter {
 public:
  explicit ChangeWriter(Writer& w) : w_(w) {}
  // Each call writes nothing when the value is unchanged. After it, `was` holds `now`, so the base
  // left behind matches the record just written.
  void Text(std::string_view key, std::u16string& was, const std::u16string& now) {
    if (SameText(was, now)) return;
    w_.Text(key, now);
    was = now;
  }
  void Count(std::string_view key, long long& was, long long now) {
    if (was == now) return;
    w_.Count(key, now);
    was = now;
  }
  void Flag(std::string_view key, bool& was, bool now) {
    if (was == now) return;
    w_.Count(key, now ? 1 : 0);
    was = now;
  }
  void Bytes(std::string_view key, std::string& was, const std::string& now) {
    if (was == now) return;
    w_.Bytes(key, now);
    was = now;
  }
  void Before(std::string_view key, std::optional<FileBefore>& was,
              const std::optional<FileBefore>& now) {
    if (SameBefore(was, now)) return;
    if (now) {
      w_.Before(key, now);
    } else {
      // A file that went away is written as key_none=1, since leaving the key out would read as
      // unchanged.
      w_.Count(std::string(key) + "_none", 1);
    }
    was = now;
  }

 private:
  Writer& w_;
};

// Applies the lines of a change record: a key that is not there keeps its value.
class ChangeReader {
 public:
  explicit ChangeReader(const Reader& r) : r_(r) {}
  // Each accessor leaves `out` untouched when the key is absent. It fails only on a value that is
  // present but unreadable.
  bool Text(std::u16string_view key, std::u16string& out) const {
    return !r_.Has(key) || r_.Text(key, out);
  }
  bool Count(std::u16string_view key, long long& out) const {
    return !r_.Has(key) || r_.Count(key, out);
  }
  // Any nonzero count reads as true, and an absent key keeps the current flag.
  bool Flag(std::u16string_view key, bool& out) const {
    long long value = out ? 1 : 0;
    if (!Count(key, value)) return false;
    out = value != 0;
    return true;
  }
  bool Bytes(std::u16string_view key, std::string& out) const {
    return !r_.Has(key) || r_.Bytes(key, out);
  }
  bool Before(std::u16string_view key, std::optional<FileBefore>& out) const {
    // key_none wins over a path; ChangeWriter writes only one of the two.
    if (r_.Has(std::u16string(key) + u"_none")) {
      out.reset();
      return true;
    }
    if (!r_.Has(key)) return true;
    std::optional<FileBefore> read;
    if (!r_.Before(key, read)) return false;
    out = std::move(read);
    return true;
  }

 private:
  const Reader& r_;
};

}  // namespace

// Finds record starts by their first lines. Each record runs to the first CRLF end CRLF after its
// start, which only a record's end line produces, since written values carry no line breaks.
std::optional<RunJournal> ParseNewestJournal(std::string_view bytes) {
  const std::string whole = ToUtf8(kFirstLine) + "\r\n";
  const std::string change = std::string(kChangeFirstLineBytes) + "\r\n";
  const std::string_view last = "\r\nend\r\n";
  // Gives the earlier of the two kinds of start at or after `from`, or npos when neither is left.
  auto next_start = [&](std::size_t from) {
    return std::min(bytes.find(whole, from), bytes.find(change, from));
  };
  std::optional<RunJournal> newest;
  std::optional<RunJournal> chain;  // the state after the previous record, when it read whole
  std::size_t start = next_start(0);
  while (start != std::string_view::npos) {
    const std::size_t end = bytes.find(last, start);
    if (end == std::string_view::npos) break;
    const std::string_view record = bytes.substr(start, end + last.size() - start);
    if (record.starts_with(whole)) {
      chain = ParseJournal(record);
    } else if (chain) {
      chain = ParseJournalChange(*chain, record);
    }
    // `newest` keeps the last state that read, so a torn final record falls back to the one before
    // it.
    if (chain) {
      newest = chain;
      start = next_start(end + last.size());
    } else {
      // Whatever follows a broken record may start inside it.
      start = next_start(start + 1);
    }
  }
  return newest;
}

std::u16string JournalPath(std::u16string_view app_dir) {
  return std::u16string(app_dir) + u"tmind.journal";
}

// Writes every field, so the record stands alone. Created and setting lines repeat in list order,
// which ParseJournal keeps.
std::string FormatJournal(const RunJournal& journal) {
  Writer w;
  w.Line(ToUtf8(kFirstLine));
  w.Text("topic_url", journal.topic_url);
  w.Text("topic_title", journal.topic_title);
  w.Count("next", journal.next_msg_no);
  w.Count("file_seq", journal.file_seq);
  w.Count("file_count", journal.file_count);
  w.Text("current_file", journal.current_file);
  w.Count("offset", journal.offset);
  w.Bytes("footer", journal.footer);
  w.Text("index_file", journal.index_file);
  w.Count("index_size", journal.index_size);
  w.Before("entering", journal.entering);
  w.Before("entering_index", journal.entering_index);
  for (const auto& file : journal.created) w.Text("created", file);
  w.Count("handled", journal.handled ? 1 : 0);
  for (std::size_t i = 0; i < std::size(kMatchKeys); ++i) {
    w.Text(kMatchKeys[i], journal.match.*kMatchFields[i]);
  }
  w.Count("match_kind", journal.match_kind ? 1 : 0);
  // Journals only the first kEntryFields history fields; the comment field after them is never
  // written.
  for (int i = 0; i < kEntryFields; ++i) w.Text(EntryKey(i), HistoryField(journal.entry, i));
  for (const auto& [key, value] : journal.settings) {
    w.Text(std::string(kSettingPrefix) + ToUtf8(key), value);
  }
  Close(w.bytes());
  return std::move(w.bytes());
}

// Writes only what differs from `base` and updates `base` field by field as it goes. A caller that
// keeps `base` as the file's last state therefore stays in step without copying.
std::string FormatJournalChange(RunJournal& base, const RunJournal& journal) {
  Writer w(512);
  w.Line(kChangeFirstLineBytes);
  ChangeWriter c(w);
  c.Text("topic_url", base.topic_url, journal.topic_url);
  c.Text("topic_title", base.topic_title, journal.topic_title);
  c.Count("next", base.next_msg_no, journal.next_msg_no);
  c.Count("file_seq", base.file_seq, journal.file_seq);
  c.Count("file_count", base.file_count, journal.file_count);
  c.Text("current_file", base.current_file, journal.current_file);
  c.Count("offset", base.offset, journal.offset);
  c.Bytes("footer", base.footer, journal.footer);
  c.Text("index_file", base.index_file, journal.index_file);
  c.Count("index_size", base.index_size, journal.index_size);
  c.Before("entering", base.entering, journal.entering);
  c.Before("entering_index", base.entering_index, journal.entering_index);
  // With created_count given, the reader replaces its whole list, so a changed list is never
  // merged and an equal one costs no lines.
  if (!SameTexts(base.created, journal.created)) {
    // The list is given whole.
    w.Count("created_count", static_cast<long long>(journal.created.size()));
    for (const auto& file : journal.created) w.Text("created", file);
    base.created = journal.created;
  }
  c.Flag("handled", base.handled, journal.handled);
  for (std::size_t i = 0; i < std::size(kMatchKeys); ++i) {
    c.Text(kMatchKeys[i], base.match.*kMatchFields[i], journal.match.*kMatchFields[i]);
  }
  c.Flag("match_kind", base.match_kind, journal.match_kind);
  for (int i = 0; i < kEntryFields; ++i) {
    c.Text(EntryKey(i), HistoryField(base.entry, i), HistoryField(journal.entry, i));
  }
  // With the same names in the same order, only changed values are written, and the reader updates
  // those names in place. Otherwise settings_count and the full list replace the reader's list.
  if (SameKeys(base.settings, journal.settings)) {
    for (std::size_t i = 0; i < journal.settings.size(); ++i) {
      const auto& [key, value] = journal.settings[i];
      if (SameText(base.settings[i].second, value)) continue;
      w.Text(std::string(kSettingPrefix) + ToUtf8(key), value);
      base.settings[i].second = value;
    }
  } else {
    w.Count("settings_count", static_cast<long long>(journal.settings.size()));
    for (const auto& [key, value] : journal.settings) {
      w.Text(std::string(kSettingPrefix) + ToUtf8(key), value);
    }
    base.settings = journal.settings;
  }
  Close(w.bytes());
  return std::move(w.bytes());
}

// Starts from a copy of `base` and overwrites only the keys the record carries. A checksum failure
// or any unreadable value rejects the whole change.
std::optional<RunJournal> ParseJournalChange(const RunJournal& base, std::string_view bytes) {
  if (!CheckedRecord(bytes)) return std::nullopt;
  Reader r;
  if (!r.Load(DecodeSjis(bytes), kChangeFirstLine)) return std::nullopt;
  const ChangeReader c(r);
  RunJournal j = base;
  bool ok = c.Text(u"topic_url", j.topic_url) && c.Text(u"topic_title", j.topic_title) &&
            c.Count(u"next", j.next_msg_no) && c.Count(u"file_seq", j.file_seq) &&
            c.Count(u"file_count", j.file_count) && c.Text(u"current_file", j.current_file) &&
            c.Count(u"offset", j.offset) && c.Bytes(u"footer", j.footer) &&
            c.Text(u"index_file", j.index_file) && c.Count(u"index_size", j.index_size) &&
            c.Before(u"entering", j.entering) && c.Before(u"entering_index", j.entering_index) &&
            c.Flag(u"handled", j.handled) && c.Flag(u"match_kind", j.match_kind);
  for (std::size_t i = 0; ok && i < std::size(kMatchKeys); ++i) {
    ok = c.Text(FromUtf8(kMatchKeys[i]), j.match.*kMatchFields[i]);
  }
  for (int i = 0; ok && i < kEntryFields; ++i) {
    ok = c.Text(FromUtf8(EntryKey(i)), HistoryField(j.entry, i));
  }
  if (!ok) return std::nullopt;

  // -1 marks a list the record does not replace; ChangeReader leaves it at -1 when the count key
  // is absent.
  long long created = -1;
  long long settings = -1;
  if (!c.Count(u"created_count", created) || !c.Count(u"settings_count", settings)) {
    return std::nullopt;
  }
  if (created >= 0) j.created.clear();
  if (settings >= 0) j.settings.clear();
  const std::u16string prefix = FromUtf8(kSettingPrefix);
  for (const auto& [key, value] : r.lines()) {
    if (key == u"created") {
      // Created lines without created_count would have no list to join, so the record is refused.
      if (created < 0) return std::nullopt;
      j.created.push_back(value);
    } else if (key.starts_with(prefix)) {
      const std::u16string name = key.substr(prefix.size());
      if (settings >= 0) {
        j.settings.emplace_back(name, value);
        continue;
      }
      auto known = std::find_if(j.settings.begin(), j.settings.end(),
                                [&](const auto& setting) { return setting.first == name; });
      // A changed setting must name one the base already has, since only a full list can add
      // names.
      if (known == j.settings.end()) return std::nullopt;
      known->second = value;
    }
  }
  // The number of lines read must equal the count written, so a list cut short is refused.
  if ((created >= 0 && j.created.size() != static_cast<std::size_t>(created)) ||
      (settings >= 0 && j.settings.size() != static_cast<std::size_t>(settings))) {
    return std::nullopt;
  }
  return j;
}

// Every scalar field must be present; only entering and entering_index may be missing, and there
// may be no created or setting lines at all.
std::optional<RunJournal> ParseJournal(std::string_view bytes) {
  if (!CheckedRecord(bytes)) return std::nullopt;
  Reader r;
  if (!r.Load(DecodeSjis(bytes), kFirstLine)) return std::nullopt;
  RunJournal j;
  long long handled = 0;
  long long match_kind = 1;
  bool ok = r.Text(u"topic_url", j.topic_url) && r.Text(u"topic_title", j.topic_title) &&
            r.Count(u"next", j.next_msg_no) && r.Count(u"file_seq", j.file_seq) &&
            r.Count(u"file_count", j.file_count) && r.Text(u"current_file", j.current_file) &&
            r.Count(u"offset", j.offset) && r.Bytes(u"footer", j.footer) &&
            r.Text(u"index_file", j.index_file) && r.Count(u"index_size", j.index_size) &&
            r.Before(u"entering", j.entering) && r.Before(u"entering_index", j.entering_index) &&
            r.Count(u"handled", handled) && r.Count(u"match_kind", match_kind);
  for (std::size_t i = 0; ok && i < std::size(kMatchKeys); ++i) {
    ok = r.Text(FromUtf8(kMatchKeys[i]), j.match.*kMatchFields[i]);
  }
  for (int i = 0; ok && i < kEntryFields; ++i) {
    ok = r.Text(FromUtf8(EntryKey(i)), HistoryField(j.entry, i));
  }
  if (!ok) return std::nullopt;
  j.handled = handled != 0;
  j.match_kind = match_kind != 0;
  // Collects repeated lines in file order; a setting's name is its key with the prefix removed.
  for (const auto& [key, value] : r.lines()) {
    if (key == u"created") {
      j.created.push_back(value);
    } else if (key.starts_with(FromUtf8(kSettingPrefix))) {
      j.settings.emplace_back(key.substr(kSettingPrefix.size()), value);
    }
  }
  return j;
}

}  // namespace threadminder
