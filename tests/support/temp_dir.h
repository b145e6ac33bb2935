/*
 * Makes a uniquely named folder under the system temporary folder when constructed, trying up to
 * 100 random names, and removes it with all its contents when destroyed. Write and Read move raw
 * bytes by a name relative to that folder, and dir() gives the same folder as UTF-16 text with a
 * trailing slash, for code that takes paths as text.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace threadminder::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      auto candidate = base / ("tm-test-" + std::to_string(random()));
      // create_directory returns false when the name already exists, so a clash just tries the
      // next random number; after 100 clashes the constructor throws.
      if (std::filesystem::create_directory(candidate)) {
        path_ = candidate;
        return;
      }
    }
    throw std::runtime_error("cannot create a temporary folder");
  }
  ~TempDir() {
    // Removal errors are swallowed through the error_code, so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // Copies are disabled because each copy would remove the same folder on destruction.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder as the core's text, ending in "/".
  std::u16string dir() const {
    auto u8 = path_.u8string();
    std::u16string text(u8.begin(), u8.end());  // temp paths are ASCII
    return text + u"/";
  }
  std::filesystem::path Write(std::string_view name, std::string_view bytes) const {
    auto file = path_ / name;
    // Missing parent folders are created, so a name may contain subfolders; binary mode keeps CR
    // and LF bytes exactly as given.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  std::string Read(std::string_view name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path path_;
};

}  // namespace threadminder::testing
