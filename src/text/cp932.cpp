#include "text/cp932.h"

#include <cstdint>

#include "text/cp932_tables.h"

namespace threadminder {
namespace {

constexpr char16_t kUndecodable = u'\u30FB';  // ・

}  // namespace

std::u16string DecodeSjis(std::string_view bytes) {
  const Cp932Tables& t = GetCp932Tables();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::u16string out;
  out.resize(n);
  char16_t* o = out.data();
  std::size_t i = 0;
  while (i < n) {
    unsigned char b = p[i];
    if (b < 0x80) {
      *o++ = b;
      ++i;
      continue;
    }
    if (IsSjisLead(b)) {
      char16_t c = Cp932Tables::kNoChar;
      if (i + 1 < n && IsSjisTrail(p[i + 1])) c = t.pair[(b << 8) | p[i + 1]];
      if (c != Cp932Tables::kNoChar) {
        *o++ = c;
        i += 2;
      } else if (i + 1 < n && p[i + 1] >= 0x80 && IsSjisTrail(p[i + 1])) {
        // An unassigned pair of high bytes is one unknown character.
        *o++ = kUndecodable;
        i += 2;
      } else {
        // Only the lead byte is lost; an ASCII byte after it is read again.
        *o++ = kUndecodable;
        ++i;
      }
      continue;
    }
    char16_t c = t.single[b];
    *o++ = c == Cp932Tables::kNoChar ? kUndecodable : c;
    ++i;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

std::string EncodeSjis(std::u16string_view text) {
  const Cp932Tables& t = GetCp932Tables();
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    std::uint16_t code = t.encode[c];
    if (code == Cp932Tables::kNoCode) {
      out.push_back('?');
    } else if (code > 0xFF) {
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xFF));
    } else {
      out.push_back(static_cast<char>(code));
    }
  }
  return out;
}

int SjisWidth(char16_t c) {
  if (c < 0x80) return 1;
  std::uint16_t code = GetCp932Tables().encode[c];
  return (code != Cp932Tables::kNoCode && code > 0xFF) ? 2 : 1;
}

std::size_t SjisByteCount(std::u16string_view text) {
  const Cp932Tables& t = GetCp932Tables();
  std::size_t count = 0;
  for (char16_t c : text) {
    std::uint16_t code = c < 0x80 ? c : t.encode[c];
    count += (code != Cp932Tables::kNoCode && code > 0xFF) ? 2 : 1;
  }
  return count;
}

bool SjisCanHold(char16_t c) {
  if (c < 0x80) return true;
  const Cp932Tables& t = GetCp932Tables();
  const std::uint16_t code = t.encode[c];
  if (code == Cp932Tables::kNoCode) return false;
  // The encoder also maps some characters to bytes of another one (¥ to "\", 〜 to ～).
  return (code > 0xFF ? t.pair[code] : t.single[code]) == c;
}

}  // namespace threadminder
