/*
 * Reads, checks, rounds and writes the decimal numbers of definition files and text. ReadNumber
 * builds an ASCII copy of the leading number, without blanks or a plus sign, and ParseClean reads
 * it with from_chars. IsNumeric checks the same shape strictly. RoundToWhole turns a read double
 * into a saturated integer, and FormatNumber and FormatPadded write numbers back as text.
 */
#include "text/number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace threadminder {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// These are the blanks ReadNumber steps over anywhere inside a number, so "1 2" reads as 12; CR is
// not among them.
bool IsSkipped(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// Reads an ASCII number copy ("-12.5e3") that from_chars accepts; out-of-range values become
// infinity or zero by their decimal magnitude.
double ParseClean(const std::string& clean) {
  double value = 0;
  const char* first = clean.data();
  const char* last = clean.data() + clean.size();
  auto result = std::from_chars(first, last, value, std::chars_format::general);
  // On out-of-range, from_chars leaves `value` unset, so the result is rebuilt from the decimal
  // magnitude alone. Example: "25e400" gives magnitude 1 and exponent 400, whose sum 401 is above
  // 0, so the result is infinity; "0.005e-400" gives magnitude -3, so the result is zero.
  if (result.ec == std::errc::result_out_of_range) {
    const bool negative = clean[0] == '-';
    long long magnitude = 0;  // power of ten of the first significant digit
    bool seen_point = false;
    bool significant = false;
    std::size_t k = negative ? 1 : 0;
    for (; k < clean.size() && clean[k] != 'e'; ++k) {
      if (clean[k] == '.') {
        seen_point = true;
      } else if (!significant && clean[k] == '0') {
        if (seen_point) --magnitude;
      } else if (!significant) {
        significant = true;
        if (seen_point) --magnitude;
      } else if (!seen_point) {
        ++magnitude;
      }
    }
    long long exponent = 0;
    if (k < clean.size()) {
      bool exponent_negative = clean[k + 1] == '-';
      for (std::size_t d = k + (exponent_negative ? 2 : 1); d < clean.size(); ++d) {
        // Accumulation stops once the exponent reaches a billion, which keeps it from overflowing
        // while the sign of the sum is still decided.
        if (exponent < 1000000000) exponent = exponent * 10 + (clean[d] - '0');
      }
      if (exponent_negative) exponent = -exponent;
    }
    if (significant && magnitude + exponent > 0) return negative ? -HUGE_VAL : HUGE_VAL;
    return negative ? -0.0 : 0.0;
  }
  // Any other error gives 0.
  if (result.ec != std::errc()) return 0;
  return value;
}

}  // namespace

double ReadNumber(std::u16string_view text) {
  // Plain digits (counts and switches in definition files) need no copy for from_chars; up to
  // 15 of them are below 2^53, so the integer is the double exactly.
  if (!text.empty() && text.size() <= 15) {
    std::uint64_t whole = 0;
    std::size_t k = 0;
    while (k < text.size() && IsDigit(text[k])) whole = whole * 10 + (text[k++] - u'0');
    if (k == text.size()) return static_cast<double>(whole);
  }
  std::string clean;
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto skip = [&] {
    while (i < n && IsSkipped(text[i])) ++i;
  };
  skip();
  // The sign is read only once, before any digit. A '+' is left out of the copy because from_chars
  // does not accept it.
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    if (text[i] == u'-') clean.push_back('-');
    ++i;
  }
  bool digits = false;
  auto take_digits = [&] {
    for (;;) {
      skip();
      if (i >= n || !IsDigit(text[i])) return;
      digits = true;
      clean.push_back(static_cast<char>(text[i]));
      ++i;
    }
  };
  take_digits();
  skip();
  if (i < n && text[i] == u'.') {
    clean.push_back('.');
    ++i;
    take_digits();
  }
  // A sign or point with no digit, or an empty text, reads as 0.
  if (!digits) return 0;
  // An exponent counts only when digits follow it.
  skip();
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    std::string exponent = "e";
    ++i;
    skip();
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
      if (text[i] == u'-') exponent.push_back('-');
      ++i;
    }
    bool exponent_digits = false;
    for (;;) {
      skip();
      if (i >= n || !IsDigit(text[i])) break;
      exponent_digits = true;
      exponent.push_back(static_cast<char>(text[i]));
      ++i;
    }
    // So "3e" and "3e+" read as 3.
    if (exponent_digits) clean += exponent;
  }
  return ParseClean(clean);
}

// Unlike ReadNumber, this allows no blanks inside the number and only spaces (not tabs) around it.
// Digits may stand on either side of the point ("5." and ".5" both pass), and an 'e' needs digits
// after it, so "1e" is false.
bool IsNumeric(std::u16string_view text) {
  std::size_t i = 0;
  std::size_t n = text.size();
  while (i < n && text[i] == u' ') ++i;
  while (n > i && text[n - 1] == u' ') --n;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
  bool digits = false;
  while (i < n && IsDigit(text[i])) {
    digits = true;
    ++i;
  }
  if (i < n && text[i] == u'.') {
    ++i;
    while (i < n && IsDigit(text[i])) {
      digits = true;
      ++i;
    }
  }
  if (!digits) return false;
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
    bool exponent_digits = false;
    while (i < n && IsDigit(text[i])) {
      exponent_digits = true;
      ++i;
    }
    if (!exponent_digits) return false;
  }
  return i == n;
}

template <typename T>
T RoundToWhole(double value) {
  // The limits of T as doubles: max() + 1 is a power of two and exact.
  const double upper = -static_cast<double>(std::numeric_limits<T>::min());
  const double lower = static_cast<double>(std::numeric_limits<T>::min());
  // A whole number inside the range (counts and switches, mostly) needs no floor call.
  if (value > lower && value < upper) {
    const auto truncated = static_cast<std::int64_t>(value);
    if (static_cast<double>(truncated) == value) return static_cast<T>(truncated);
  }
  if (!std::isfinite(value)) return std::numeric_limits<T>::min();
  double whole = std::floor(value);
  double fraction = value - whole;
  // Half to even: 2.5 floors to 2 and stays 2, 3.5 becomes 4, and -2.5 floors to -3, which is odd,
  // so it becomes -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  // Saturation comes after rounding: for int16_t, 32767.6 rounds to a whole of 32768, which
  // reaches upper and gives 32767.
  if (whole >= upper) return std::numeric_limits<T>::max();
  if (whole <= lower) return std::numeric_limits<T>::min();
  return static_cast<T>(whole);
}

template std::int16_t RoundToWhole<std::int16_t>(double);
template std::int32_t RoundToWhole<std::int32_t>(double);
template std::int64_t RoundToWhole<std::int64_t>(double);

std::u16string FormatNumber(double value) {
  if (value == 0) return u"0";  // also -0
  char buffer[400];
  const double magnitude = std::fabs(value);
  // Plain digits for ordinary magnitudes, the shortest exact form otherwise.
  std::chars_format format = (magnitude >= 1e-6 && magnitude < 1e21) ? std::chars_format::fixed
                                                                     : std::chars_format::general;
  std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  if (result.ec != std::errc()) {
    result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc()) return u"0";
  }
  return std::u16string(buffer, result.ptr);
}

std::u16string FormatPadded(long long value, int digits) {
  // Negating in unsigned arithmetic keeps LLONG_MIN from overflowing.
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  char buffer[32];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
  (void)ec;
  std::u16string out;
  if (value < 0) out.push_back(u'-');
  const int length = static_cast<int>(ptr - buffer);
  // The sign is not counted in `digits`: -5 with 3 gives "-005".
  for (int k = length; k < digits; ++k) out.push_back(u'0');
  out.append(buffer, ptr);
  return out;
}

}  // namespace threadminder
