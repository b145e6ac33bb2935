#pragma once

#include <string>
#include <string_view>

#include "cp932_tables/cp932_from_iconv.h"

namespace threadminder::testing {

// The plain two-step conversion the one-pass decoders must match: page bytes to Shift_JIS bytes
// by the conversion rules, then a byte-by-byte Shift_JIS decoder over tables read from iconv.
std::string PlainEucToSjisBytes(std::string_view bytes, const Cp932FromIconv& tables);
std::string PlainJisToSjisBytes(std::string_view bytes);
std::u16string PlainDecodeSjis(std::string_view bytes, const Cp932FromIconv& tables);

// The tables, read from iconv once for the whole test program.
const Cp932FromIconv& IconvTables();

}  // namespace threadminder::testing
