#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace threadminder {

// How an output type shapes each item value as it goes into its templates.
enum class ValueShape {
  Text,  // markup to plain text
  Csv,   // '"' doubled
  Html,  // & < > " escaped
  Tsv,   // tabs and line breaks to spaces
};

// A comma list such as "text,csv" (names in any ASCII case, spaces around them ignored); the
// empty text is the empty list; nullopt when a name is unknown.
std::optional<std::vector<ValueShape>> ParseValueShapes(std::u16string_view list);

// The value through each shape in order.
std::u16string ShapeValue(std::u16string_view value, std::span<const ValueShape> shapes);

// & " < > as HTML entities, for text between tags or in an attribute.
std::u16string EscapeHtmlText(std::u16string_view text);

// <br> and the ends of blocks become CR LF, every other tag and comment goes, character
// references are decoded. A '<' that starts no tag is text.
std::u16string MarkupToText(std::u16string_view html);

}  // namespace threadminder
