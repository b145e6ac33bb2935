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
//
// TAB, CR and LF may be dropped as they are written: only the write is skipped, the reading goes
// on the same, so the text is the one they would be removed from afterwards.
class SjisSink {
 public:
  explicit SjisSink(char16_t* out, bool drop_tabs_and_line_breaks = false)
      : out_(out), drop_(drop_tabs_and_line_breaks) {}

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
      if (!Dropped(b)) *out_++ = b;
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

  // Takes the run of bytes below 0x80 at the start of [p, end), sixteen at a time; returns its
  // length. Sixteen characters are stored even where the run ends early: the buffer always has
  // room, as no byte taken ever gives more than one character.
  std::size_t AsciiRun(const unsigned char* p, const unsigned char* end) {
    const unsigned char* q = p;
    if (lead_ != 0 && q < end && *q < 0x80) Byte(*q++);
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i thirteen = _mm_set1_epi8(13);
    while (end - q >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out_), _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out_ + 8), _mm_unpackhi_epi8(bytes, zero));
      const auto high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
      // Codes up to 13 (TAB, LF and CR among them) stop the block when they are dropped.
      const unsigned low = drop_ ? static_cast<unsigned>(_mm_movemask_epi8(
                                       _mm_cmpeq_epi8(_mm_subs_epu8(bytes, thirteen), zero)))
                                 : 0;
      if ((high | low) != 0) {
        const auto run = static_cast<unsigned>(__builtin_ctz(high | low));
        out_ += run;
        q += run;
        if (*q >= 0x80) return static_cast<std::size_t>(q - p);
        Byte(*q++);  // a low code: dropped or kept, and the run goes on after it
        continue;
      }
      out_ += 16;
      q += 16;
    }
#endif
    for (; q < end && *q < 0x80; ++q) {
      if (!Dropped(*q)) *out_++ = *q;
    }
    return static_cast<std::size_t>(q - p);
  }

  // No lead byte waits: a whole character may be written as it is, through Put or straight at
  // Position() followed by MoveTo.
  bool Idle() const { return lead_ == 0; }
  void Put(char16_t c) { *out_++ = c; }
  char16_t* Position() const { return out_; }
  void MoveTo(char16_t* position) { out_ = position; }

  // Ends the bytes: a lead byte left waiting is one unknown character.
  char16_t* Finish() {
    if (lead_ != 0) *out_++ = kUndecodable;
    lead_ = 0;
    return out_;
  }

 private:
  bool Dropped(unsigned char b) const { return drop_ && (b == '\t' || b == '\n' || b == '\r'); }

  char16_t* out_;
  unsigned lead_ = 0;  // a lead byte waiting for its trail byte, 0 when none
  bool drop_;
};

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
