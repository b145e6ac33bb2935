#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace threadminder {

// Paths are text inside the core and UTF-8 on disk.
std::filesystem::path ToPath(std::u16string_view text);
std::u16string FromPath(const std::filesystem::path& path);

}  // namespace threadminder
