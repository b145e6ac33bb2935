#pragma once

#include <string>
#include <string_view>

namespace threadminder {

// Writes NAME.tmp beside the file, flushes, fsyncs and renames it over NAME, so a crash
// leaves the old or the new file whole. False (with `error` set to the system's text) on failure.
bool WriteFileAtomically(std::u16string_view path, std::string_view bytes,
                         std::u16string* error = nullptr);
// The whole file; false when it cannot be read.
bool ReadWholeFile(std::u16string_view path, std::string& bytes);

}  // namespace threadminder
