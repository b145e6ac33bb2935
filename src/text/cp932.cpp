#include "text/cp932.h"

#include <cstdint>

#include "text/cp932_tables.h"
#include "text/sjis_sink.h"

namespace threadminder {

namespace {

// Writes the text of `bytes` from `out` on (never more characters than bytes); returns the end.
char16_t* DecodeSjisTo(std::string_view bytes, char16_t* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  SjisSink sink(out);
  std::size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      i += sink.AsciiRun(p + i, p + n);
    } else if (i + 1 < n && IsSjisLead(p[i])) {
      sink.Pair(p[i], p[i + 1]);
      i += 2;
    } else {
      sink.Byte(p[i]);
      ++i;
    }
  }
  return sink.Finish();
}

}  // namespace

std::u16string DecodeSjis(std::string_view bytes) {
  return DecodeInto(bytes.size(), [&](char16_t* out) { return DecodeSjisTo(bytes, out); });
}

void AppendDecodedSjis(std::string_view bytes, std::u16string& out) {
  const std::size_t at = out.size();
  out.resize(at + bytes.size());
  out.resize(static_cast<std::size_t>(DecodeSjisTo(bytes, out.data() + at) - out.data()));
}

void AppendSjis(std::u16string_view text, std::string& out) {
  // Written through a small buffer: no byte-by-byte growth of `out`.
  char chunk[512];
  std::size_t k = 0;
  for (char16_t c : text) {
    if (k + 2 > sizeof chunk) {
      out.append(chunk, k);
      k = 0;
    }
    if (c < 0x80) {
      chunk[k++] = static_cast<char>(c);
      continue;
    }
    const std::uint16_t code = kCp932Encode[c];
    if (code == kCp932NoCode) {
      chunk[k++] = '?';
    } else if (code > 0xFF) {
      chunk[k++] = static_cast<char>(code >> 8);
      chunk[k++] = static_cast<char>(code & 0xFF);
    } else {
      chunk[k++] = static_cast<char>(code);
    }
  }
  out.append(chunk, k);
}

std::string EncodeSjis(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendSjis(text, out);
  return out;
}

int SjisWidth(char16_t c) {
  if (c < 0x80) return 1;
  const std::uint16_t code = kCp932Encode[c];
  return (code != kCp932NoCode && code > 0xFF) ? 2 : 1;
}

std::size_t SjisByteCount(std::u16string_view text) {
  std::size_t count = 0;
  for (char16_t c : text) {
    const std::uint16_t code = c < 0x80 ? c : kCp932Encode[c];
    count += (code != kCp932NoCode && code > 0xFF) ? 2 : 1;
  }
  return count;
}

bool SjisCanHold(char16_t c) {
  if (c < 0x80) return true;
  const std::uint16_t code = kCp932Encode[c];
  if (code == kCp932NoCode) return false;
  // The encoder also maps some characters to bytes of another one (¥ to "\", 〜 to ～).
  return (code > 0xFF ? kCp932Pair[code] : kCp932Single[code]) == c;
}

}  // namespace threadminder
