#include "text/cp932.h"

#include <cstdint>

#include "text/cp932_tables.h"
#include "text/sjis_sink.h"

namespace threadminder {

namespace {

// Writes the text of `bytes` from `out` on (never more characters than bytes); returns the end.
char16_t* DecodeSjisTo(std::string_view bytes, char16_t* out, bool drop_tabs_and_line_breaks) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  SjisSink sink(out, drop_tabs_and_line_breaks);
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

// The bytes of one character at `p`; returns the end.
char* PutSjis(char16_t c, char* p) {
  if (c < 0x80) {
    *p++ = static_cast<char>(c);
    return p;
  }
  const std::uint16_t code = kCp932Encode[c];
  if (code == kCp932NoCode) {
    *p++ = '?';
  } else if (code > 0xFF) {
    *p++ = static_cast<char>(code >> 8);
    *p++ = static_cast<char>(code & 0xFF);
  } else {
    *p++ = static_cast<char>(code);
  }
  return p;
}

}  // namespace

std::u16string DecodeSjis(std::string_view bytes, bool drop_tabs_and_line_breaks) {
  return DecodeInto(bytes.size(), [&](char16_t* out) {
    return DecodeSjisTo(bytes, out, drop_tabs_and_line_breaks);
  });
}

void AppendDecodedSjis(std::string_view bytes, std::u16string& out) {
  const std::size_t at = out.size();
  out.resize(at + bytes.size());
  out.resize(static_cast<std::size_t>(DecodeSjisTo(bytes, out.data() + at, false) - out.data()));
}

void AppendSjis(std::u16string_view text, std::string& out) {
  // Written through a small buffer: no byte-by-byte growth of `out`.
  char chunk[512];
  char* k = chunk;
  for (char16_t c : text) {
    if (k + 2 > chunk + sizeof chunk) {
      out.append(chunk, k);
      k = chunk;
    }
    k = PutSjis(c, k);
  }
  out.append(chunk, k);
}

std::string EncodeSjis(std::u16string_view text) {
  // Written straight into the string, sized for two bytes a character and cut to what was
  // written: no chunk copied in and no growth when the text is mostly two-byte characters.
  std::string out(text.size() * 2, '\0');
  char* end = out.data();
  for (char16_t c : text) end = PutSjis(c, end);
  out.resize(static_cast<std::size_t>(end - out.data()));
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
