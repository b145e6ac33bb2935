/*
 * Reads back the files written with the checked output type and checks their byte layout: a 7-byte
 * header, then any mix of message lines and 200-byte blank slots, then one 200-byte footer slot.
 * ReadCheckedOutput and ReadCheckedIndex collect the message numbers in file order, or stop at the
 * first byte that breaks the form and report it in `error`. SeriesFiles finds the files a run
 * left, for the tests to feed to those readers.
 */
#include "output_check.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace threadminder::testing {
namespace {

const std::string kHeader = "TOPIC\r\n";
// The footer below is also 200 bytes ("END\r\n" is 5, plus 195 spaces), so a later run can blank
// the old footer into exactly one of these slots.
const std::string kBlankSlot(200, ' ');
const std::string kFooter = "END\r\n" + std::string(195, ' ');

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened reads as "", which then fails the header check.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// "N" up to `end`, all digits.
bool ReadNumber(const std::string& text, std::size_t begin, std::size_t end, long long& number) {
  // Up to 12 digits is at most 999,999,999,999, so `number` cannot overflow a long long.
  if (begin == end || end - begin > 12) return false;
  number = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + (text[i] - '0');
  }
  return true;
}

CheckedFile Fail(CheckedFile checked, const std::filesystem::path& file, std::size_t at,
                 const std::string& what) {
  // For example "t.txt at byte 7: no header".
  checked.error = file.filename().string() + " at byte " + std::to_string(at) + ": " + what;
  return checked;
}

}  // namespace

CheckedFile ReadCheckedOutput(const std::filesystem::path& file) {
  CheckedFile checked;
  const std::string text = ReadAll(file);
  if (!text.starts_with(kHeader)) return Fail(checked, file, 0, "no header");
  // The size check comes first so that a file shorter than header plus footer fails here.
  if (text.size() < kHeader.size() + kFooter.size() || !text.ends_with(kFooter)) {
    return Fail(checked, file, text.size(), "no footer slot at the end");
  }
  // `end` is where the footer slot starts; the loop must land on it exactly.
  const std::size_t end = text.size() - kFooter.size();
  for (std::size_t at = kHeader.size(); at < end;) {
    // If fewer than 200 bytes are left, compare sees a shorter range and never matches, so the
    // text falls through to the line checks.
    if (text.compare(at, kBlankSlot.size(), kBlankSlot) == 0) {
      at += kBlankSlot.size();
      continue;
    }
    // The first '|' from `at` ends the number, so a subject holding '|' still parses.
    const std::size_t bar = text.find('|', at);
    const std::size_t line_end = text.find("\r\n", at);
    long long number = 0;
    // The bar must lie on this line; a line whose CR LF would reach into the footer slot is
    // rejected. For example "12|abc\r\n" gives 12 and moves `at` 8 bytes on.
    if (bar == std::string::npos || line_end == std::string::npos || bar > line_end ||
        line_end + 2 > end || !ReadNumber(text, at, bar, number)) {
      return Fail(checked, file, at, "neither a message line nor a blank slot");
    }
    checked.numbers.push_back(number);
    at = line_end + 2;
  }
  return checked;
}

CheckedFile ReadCheckedIndex(const std::filesystem::path& file) {
  CheckedFile checked;
  const std::string text = ReadAll(file);
  if (!text.starts_with("INDEX\r\n")) return Fail(checked, file, 0, "no index header");
  // 7 is the length of "INDEX\r\n". A header with nothing after it gives no numbers and no error.
  // A last line without CR LF fails.
  for (std::size_t at = 7; at < text.size();) {
    const std::size_t line_end = text.find("\r\n", at);
    long long number = 0;
    if (line_end == std::string::npos || !ReadNumber(text, at, line_end, number)) {
      return Fail(checked, file, at, "not a whole index line");
    }
    checked.numbers.push_back(number);
    at = line_end + 2;
  }
  return checked;
}

std::vector<std::filesystem::path> SeriesFiles(const std::filesystem::path& folder,
                                               const std::string& base, bool split,
                                               bool index_files) {
  const std::string suffix = index_files ? "_idx.txt" : ".txt";
  std::vector<std::filesystem::path> files;
  if (!split) {
    if (std::filesystem::exists(folder / (base + suffix)))
      files.push_back(folder / (base + suffix));
    return files;
  }
  // Numbering starts at 1 and stops at the first missing file, so files after a gap are not
  // listed. "_%03d" pads to three digits; from 1000 on the name grows to four.
  for (int n = 1;; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "_%03d", n);
    const std::filesystem::path file = folder / (base + number + suffix);
    if (!std::filesystem::exists(file)) break;
    files.push_back(file);
  }
  return files;
}

}  // namespace threadminder::testing
