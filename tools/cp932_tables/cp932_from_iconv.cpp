/*
 * Builds code page 932 tables by asking glibc iconv about one character at a time: a decoder from
 * CP932 to UTF-16LE fills the one-byte and lead/trail tables, and an encoder in the other
 * direction fills the table from UTF-16 code units back to bytes. Converter owns one iconv
 * descriptor and converts a whole buffer per call, so each probe is independent of the last.
 */
#include "cp932_tables/cp932_from_iconv.h"

#include <iconv.h>

#include <cstddef>

namespace threadminder {
namespace {

// Lead bytes start a two-byte character; trail bytes may follow one, 0x7F excluded.
bool IsLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrail(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// One iconv descriptor, closed on every path.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // iconv_open reports failure as (iconv_t)-1, which is why the destructor closes only when ok().
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts the whole input or reports failure; `out` receives the bytes written.
  bool Run(const void* in, std::size_t in_len, unsigned char* out, std::size_t out_cap,
           std::size_t* out_len) {
    // Resets the conversion state first, so a failed probe leaves nothing behind for the next one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in_ptr = const_cast<char*>(static_cast<const char*>(in));
    char* out_ptr = reinterpret_cast<char*>(out);
    std::size_t in_left = in_len;
    std::size_t out_left = out_cap;
    if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
      return false;
    }
    // A partial conversion counts as failure.
    if (in_left != 0) return false;
    // Flush any shift state so a trailing sequence is complete.
    if (iconv(cd_, nullptr, nullptr, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
      return false;
    }
    *out_len = out_cap - out_left;
    return true;
  }

 private:
  iconv_t cd_;
};

char16_t DecodeOne(Converter& conv, const unsigned char* bytes, std::size_t len) {
  unsigned char out[8];
  std::size_t out_len = 0;
  // Exactly two output bytes means one UTF-16 unit; a surrogate pair or empty output counts as no
  // character.
  if (!conv.Run(bytes, len, out, sizeof out, &out_len) || out_len != 2) {
    return Cp932FromIconv::kNoChar;
  }
  // UTF-16LE puts the low byte first.
  return static_cast<char16_t>(out[0] | (out[1] << 8));
}

}  // namespace

std::optional<Cp932FromIconv> ReadCp932FromIconv() {
  Converter decoder("UTF-16LE", "CP932");
  Converter encoder("CP932", "UTF-16LE");
  if (!decoder.ok() || !encoder.ok()) return std::nullopt;

  Cp932FromIconv t;
  t.single.fill(Cp932FromIconv::kNoChar);
  t.pair.assign(0x10000, Cp932FromIconv::kNoChar);
  t.encode.assign(0x10000, Cp932FromIconv::kNoCode);
  // ASCII maps to itself both ways without asking iconv; the encode loop starts at 0x80 and so
  // keeps these.
  for (unsigned b = 0; b < 0x80; ++b) {
    t.single[b] = static_cast<char16_t>(b);
    t.encode[b] = static_cast<std::uint16_t>(b);
  }

  unsigned char in[2];
  for (unsigned b = 0x80; b < 0x100; ++b) {
    // Lead bytes are skipped here because alone they are incomplete input.
    if (IsLead(b)) continue;
    in[0] = static_cast<unsigned char>(b);
    t.single[b] = DecodeOne(decoder, in, 1);
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(lead)) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsTrail(trail)) continue;
      in[0] = static_cast<unsigned char>(lead);
      in[1] = static_cast<unsigned char>(trail);
      // The index joins both bytes, e.g. 0x81 then 0x40 gives 0x8140; pairs iconv rejects keep
      // kNoChar.
      t.pair[(lead << 8) | trail] = DecodeOne(decoder, in, 2);
    }
  }

  // The encoder's own choice for every code unit (several byte pairs decode to one character).
  unsigned char out[8];
  for (unsigned u = 0x80; u < 0x10000; ++u) {
    // Lone surrogate halves are not characters and are not probed.
    if (u >= 0xD800 && u < 0xE000) continue;
    // Little-endian bytes of the code unit, matching the "UTF-16LE" source encoding.
    const unsigned char unit[2] = {static_cast<unsigned char>(u & 0xFF),
                                   static_cast<unsigned char>(u >> 8)};
    std::size_t out_len = 0;
    // Units CP932 cannot hold keep kNoCode.
    if (!encoder.Run(unit, 2, out, sizeof out, &out_len)) continue;
    if (out_len == 1) {
      t.encode[u] = out[0];
    } else if (out_len == 2) {
      t.encode[u] = static_cast<std::uint16_t>((out[0] << 8) | out[1]);
    }
  }
  return t;
}

}  // namespace threadminder
