#include "harvest/run_journal.h"

#include <charconv>
#include <cstdint>

#include "text/cp932.h"

namespace threadminder {
namespace {

constexpr std::u16string_view kFirstLine = u"threadminder-journal 1";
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
  Writer() { bytes_.reserve(4096); }
  void Line(std::string_view text) {
    bytes_ += text;
    bytes_ += "\r\n";
  }
  void Text(std::string_view key, std::u16string_view value) {
    Key(key);
    bool plain = true;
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
  void Bytes(std::string_view key, std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    Key(key);
    for (unsigned char b : value) {
      bytes_ += kHex[b >> 4];
      bytes_ += kHex[b & 0xF];
    }
    bytes_ += "\r\n";
  }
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
  bool Load(std::u16string_view text) {
    std::size_t start = 0;
    bool first = true;
    bool ended = false;
    while (start < text.size()) {
      const std::size_t end = text.find(u"\r\n", start);
      if (end == std::u16string_view::npos) return false;
      const std::u16string_view line = text.substr(start, end - start);
      start = end + 2;
      if (first) {
        if (line != kFirstLine) return false;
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

constexpr std::string_view kMatchKeys[] = {"match.url1", "match.url2", "match.out_file",
                                           "match.outfile", "match.devidekind"};
constexpr std::u16string HistoryEntry::*kMatchFields[] = {
    &HistoryEntry::url1, &HistoryEntry::url2, &HistoryEntry::out_file, &HistoryEntry::outfile,
    &HistoryEntry::devidekind};
constexpr std::string_view kSettingPrefix = "setting.";
// The entry's fields up to the comment, which a run never touches.
constexpr int kEntryFields = kHistoryFieldCount - 1;

std::string EntryKey(int index) { return "entry." + std::to_string(index); }

// FNV-1a over the record's bytes, 16 hex digits.
std::string Checksum(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char b : bytes) {
    hash ^= b;
    hash *= 1099511628211ull;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = kHex[hash & 0xF];
  return text;
}

}  // namespace

std::optional<RunJournal> ParseNewestJournal(std::string_view bytes) {
  const std::string first = ToUtf8(kFirstLine) + "\r\n";
  const std::string_view last = "\r\nend\r\n";
  std::optional<RunJournal> newest;
  for (std::size_t start = bytes.find(first); start != std::string_view::npos;
       start = bytes.find(first, start + 1)) {
    const std::size_t end = bytes.find(last, start);
    if (end == std::string_view::npos) break;
    if (auto record = ParseJournal(bytes.substr(start, end + last.size() - start))) {
      newest = std::move(record);
    }
  }
  return newest;
}

std::u16string JournalPath(std::u16string_view app_dir) {
  return std::u16string(app_dir) + u"tmind.journal";
}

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
  for (int i = 0; i < kEntryFields; ++i) w.Text(EntryKey(i), HistoryField(journal.entry, i));
  for (const auto& [key, value] : journal.settings) {
    w.Text(std::string(kSettingPrefix) + ToUtf8(key), value);
  }
  std::string& bytes = w.bytes();
  bytes += "check=" + Checksum(bytes) + "\r\nend\r\n";
  return std::move(bytes);
}

std::optional<RunJournal> ParseJournal(std::string_view bytes) {
  // The check line covers every byte before it: a record cut short or overwritten in part
  // is refused as a whole.
  const std::size_t check = bytes.rfind("check=");
  if (check == std::string_view::npos || (check > 0 && bytes[check - 1] != '\n') ||
      bytes.substr(check) != "check=" + Checksum(bytes.substr(0, check)) + "\r\nend\r\n") {
    return std::nullopt;
  }
  Reader r;
  if (!r.Load(DecodeSjis(bytes))) return std::nullopt;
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
