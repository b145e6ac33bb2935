#pragma once

namespace threadminder {

// The full-width form of a half-width katakana byte 0xA1..0xDF (JIS X 0201), each character on
// its own: the voiced marks become the full-width marks ゛ and ゜. 0 for any other byte.
char16_t WidenKana(unsigned char byte);

}  // namespace threadminder
