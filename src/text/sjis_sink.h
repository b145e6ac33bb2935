#pragma once

#include <cstddef>
#include <memory>
#include <string>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "text/cp932_tables.h"

namespace threadminder {

inline constexpr char16_t kUndecodable = u'\u30FB';  // ・

// Reads Shift_JIS bytes as they come, one byte or pair at a time, and writes exactly the
// characters DecodeSjis gives for the whole byte string, so a converter that makes Shift_JIS
// bytes decodes them in the same pass. At most one character is written per byte taken.
class SjisSink {
 public:
  explicit SjisSink(char16_t* out) : out_(out) {}

  void Byte(unsigned char b) {
    if (lead_ != 0) {
      const unsigned lead = lead_;
      lead_ = 0;
      if (IsSjisTrail(b)) {
        const char16_t c = kCp932Pair[(lead << 8) | b];
        if (c != kCp932NoChar) {
          *out_++ = c;
          return;
        }
        // An unassigned pair of high bytes is one unknown character.
        if (b >= 0x80) {
          *out_++ = kUndecodable;
          return;
        }
      }
      // Only the lead byte is lost; the byte after it is read again.
      *out_++ = kUndecodable;
    }
    if (b < 0x80) {
      *out_++ = b;
    } else if (IsSjisLead(b)) {
      lead_ = b;
    } else {
      const char16_t c = kCp932Single[b];
      *out_++ = c == kCp932NoChar ? kUndecodable : c;
    }
  }

  // Two bytes; a whole character is one look-up.
  void Pair(unsigned char hi, unsigned char lo) {
    if (lead_ == 0 && IsSjisLead(hi) && IsSjisTrail(lo)) {
      const char16_t c = kCp932Pair[(hi << 8) | lo];
      if (c != kCp932NoChar) {
        *out_++ = c;
        return;
      }
    }
    Byte(hi);
    Byte(lo);
  }

  // Bytes below 0x80, widened sixteen at a time.
  void Ascii(const unsigned char* p, std::size_t n) {
    if (n == 0) return;
    if (lead_ != 0) {
      Byte(*p++);
      --n;
    }
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out_ + i), _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out_ + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; i < n; ++i) out_[i] = p[i];
    out_ += n;
  }

  // Ends the bytes: a lead byte left waiting is one unknown character.
  char16_t* Finish() {
    if (lead_ != 0) *out_++ = kUndecodable;
    lead_ = 0;
    return out_;
  }

 private:
  char16_t* out_;
  unsigned lead_ = 0;  // a lead byte waiting for its trail byte, 0 when none
};

// Length of the run of bytes below 0x80 at the start of [p, end).
inline std::size_t AsciiRun(const unsigned char* p, const unsigned char* end) {
  const unsigned char* q = p;
#ifdef __SSE2__
  while (end - q >= 16) {
    const int high =
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)));
    if (high != 0) return static_cast<std::size_t>(q - p) + static_cast<unsigned>(__builtin_ctz(high));
    q += 16;
  }
#endif
  while (q < end && *q < 0x80) ++q;
  return static_cast<std::size_t>(q - p);
}

// The text that `decode(char16_t* out)` writes (it returns the end) into a buffer of `capacity`
// characters that is never zero-filled; small inputs stay on the stack.
template <typename Decode>
std::u16string DecodeInto(std::size_t capacity, Decode decode) {
  constexpr std::size_t kOnStack = 512;
  if (capacity <= kOnStack) {
    char16_t buffer[kOnStack];
    return std::u16string(buffer, decode(buffer));
  }
  const auto buffer = std::make_unique_for_overwrite<char16_t[]>(capacity);
  return std::u16string(buffer.get(), decode(buffer.get()));
}

}  // namespace threadminder
