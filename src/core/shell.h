#pragma once

#include <string_view>

namespace threadminder {

// The desktop's "Open" actions. Programs are always started with argument vectors.
class Shell {
 public:
  virtual ~Shell() = default;
  // A URL, file or folder with its default application; false when nothing could be started.
  virtual bool Open(std::u16string_view url_or_path) = 0;
  // A file in the desktop's text editor.
  virtual bool OpenInEditor(std::u16string_view path) = 0;
  // A folder in the file manager.
  virtual bool OpenFolder(std::u16string_view path) = 0;
};

}  // namespace threadminder
