#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace threadminder::testing {

// Every file under a folder as bytes: what a program killed at that moment leaves on disk.
class FolderSnapshot {
 public:
  static FolderSnapshot Take(const std::filesystem::path& root) {
    FolderSnapshot snapshot;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (entry.is_directory()) snapshot.folders_.insert(std::filesystem::relative(entry, root));
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      snapshot.files_[std::filesystem::relative(entry.path(), root)] =
          std::string(std::istreambuf_iterator<char>(in), {});
    }
    return snapshot;
  }

  // `root` holds exactly the files of the snapshot again.
  void PutBack(const std::filesystem::path& root) const {
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
      std::filesystem::remove_all(entry.path());
    }
    for (const auto& folder : folders_) std::filesystem::create_directories(root / folder);
    for (const auto& [name, bytes] : files_) {
      std::ofstream(root / name, std::ios::binary) << bytes;
    }
  }

  const std::map<std::filesystem::path, std::string>& files() const { return files_; }

 private:
  std::set<std::filesystem::path> folders_;
  std::map<std::filesystem::path, std::string> files_;
};

}  // namespace threadminder::testing
