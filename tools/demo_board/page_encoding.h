#pragma once

#include <string>
#include <string_view>

#include "board_options.h"

namespace threadminder::demo {

// Half-width katakana (U+FF61..U+FF9F) as their full-width forms, one character each.
std::u16string WidenKatakana(std::u16string_view text);
// Shift_JIS bytes as EUC-JP: the inverse of the row/cell conversion; half-width kana as 0x8E xx.
std::string SjisToEuc(std::string_view sjis);
// Shift_JIS bytes as ISO-2022-JP (ESC $ B / ESC ( B). Half-width kana must be widened first.
std::string SjisToJis(std::string_view sjis);

// The page text in the chosen encoding, and its charset name for Content-Type.
std::string EncodePage(std::u16string_view text, PageEncoding encoding);
const char* CharsetName(PageEncoding encoding);

}  // namespace threadminder::demo
