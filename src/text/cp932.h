#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace threadminder {

// Shift_JIS (code page 932) bytes to text. A byte that does not decode becomes ・ (U+30FB).
// With `drop_tabs_and_line_breaks`, every TAB, CR and LF is left out.
std::u16string DecodeSjis(std::string_view bytes, bool drop_tabs_and_line_breaks = false);
// DecodeSjis appended to `out`, without a string of its own.
void AppendDecodedSjis(std::string_view bytes, std::u16string& out);
// Text to Shift_JIS bytes; a character code page 932 cannot hold is written as '?'.
std::string EncodeSjis(std::u16string_view text);
// EncodeSjis appending to `out`.
void AppendSjis(std::u16string_view text, std::string& out);
// Shift_JIS byte count of the text as EncodeSjis writes it.
std::size_t SjisByteCount(std::u16string_view text);
// 1 or 2: the Shift_JIS width of one character.
int SjisWidth(char16_t c);
// True when code page 932 holds the character: its bytes read back as the same character.
bool SjisCanHold(char16_t c);

// UTF-8 at the edges (terminal, file names).
std::string ToUtf8(std::u16string_view text);
// A byte that is not UTF-8 becomes `replacement`.
std::u16string FromUtf8(std::string_view bytes, char16_t replacement = u'\uFFFD');
// One code point appended as text: a surrogate pair beyond U+FFFF.
void AppendUtf16(std::u16string& out, char32_t c);

}  // namespace threadminder
