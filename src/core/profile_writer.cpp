#include "core/profile_writer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/atomic_file.h"
#include "core/section_file.h"
#include "text/cp932.h"
#include "text/path_text.h"
#include "text/search.h"

namespace threadminder {

namespace {

constexpr std::string_view kNewLine = "\r\n";

// A line as it stands in the file (bytes and line end kept for writing back unchanged) and
// decoded for matching.
struct Line {
  std::string bytes;
  std::string end;
  std::u16string text;
};

std::vector<Line> SplitLines(std::string_view bytes) {
  std::vector<Line> lines;
  for (std::size_t pos = 0; pos < bytes.size();) {
    LineSpan span = NextLine(bytes, pos);
    std::string_view content = bytes.substr(span.begin, span.end - span.begin);
    lines.push_back({std::string(content),
                     std::string(bytes.substr(span.end, span.next - span.end)),
                     DecodeSjis(content)});
    pos = span.next;
  }
  return lines;
}

Line MakeLine(std::u16string text) {
  std::string bytes = EncodeSjis(text);
  return {std::move(bytes), std::string(kNewLine), std::move(text)};
}

std::u16string OneLine(std::u16string_view value) {
  std::u16string text(value);
  for (char16_t& c : text) {
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  return text;
}

void Insert(std::vector<Line>& lines, std::size_t at, Line line) {
  // The line before gets a line end if it was the file's unterminated last line.
  if (at > 0 && lines[at - 1].end.empty()) lines[at - 1].end = kNewLine;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void SetKey(std::vector<Line>& lines, std::u16string_view section, std::u16string_view key,
            std::u16string_view value) {
  std::u16string text = std::u16string(key) + u'=' + OneLine(value);
  std::optional<std::size_t> header;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsHeaderOf(lines[i].text, section)) {
      header = i;
      break;
    }
  }
  if (!header) {
    Insert(lines, lines.size(), MakeLine(u"[" + std::u16string(section) + u"]"));
    Insert(lines, lines.size(), MakeLine(std::move(text)));
    return;
  }
  // New keys go after the section's last non-blank line, so blank lines that separate it from
  // the next section stay in front of that section.
  std::size_t insert_at = *header + 1;
  for (std::size_t i = *header + 1; i < lines.size() && !IsSectionHeader(lines[i].text); ++i) {
    const std::u16string& line = lines[i].text;
    if (line.size() > key.size() && line[key.size()] == u'=' && line.starts_with(key)) {
      std::string end = std::move(lines[i].end);
      lines[i] = MakeLine(std::move(text));
      lines[i].end = std::move(end);
      return;
    }
    if (!TrimSpaces(line).empty()) insert_at = i + 1;
  }
  Insert(lines, insert_at, MakeLine(std::move(text)));
}

}  // namespace

bool WriteProfileStrings(std::u16string_view file, std::u16string_view section,
                         const std::vector<std::pair<std::u16string, std::u16string>>& keys,
                         std::u16string* error) {
  std::string bytes;
  if (!ReadWholeFile(file, bytes)) {
    // Only a missing file starts empty; one that exists but cannot be read is left alone.
    const int read_error = errno;
    std::error_code status_error;
    const auto type = std::filesystem::symlink_status(ToPath(file), status_error).type();
    if (type != std::filesystem::file_type::not_found) {
      if (error != nullptr) {
        *error =
            FromUtf8(type == std::filesystem::file_type::directory ? std::strerror(EISDIR)
                                                                   : std::strerror(read_error));
      }
      return false;
    }
  }
  std::vector<Line> lines = SplitLines(bytes);
  for (const auto& [key, value] : keys) SetKey(lines, section, key, value);

  std::string out;
  std::size_t size = 0;
  for (const Line& line : lines) size += line.bytes.size() + line.end.size();
  out.reserve(size);
  for (const Line& line : lines) {
    out += line.bytes;
    out += line.end;
  }
  return WriteFileAtomically(file, out, error);
}

bool WriteProfileString(std::u16string_view section, std::u16string_view key,
                        std::u16string_view value, std::u16string_view file) {
  return WriteProfileStrings(file, section, {{std::u16string(key), std::u16string(value)}});
}

}  // namespace threadminder
