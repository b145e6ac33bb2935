#pragma once

#include "core/shell.h"

namespace threadminder {

// The desktop's "Open" actions for the window: QDesktopServices for addresses, files and
// folders; the default application for text/plain as the text editor.
class QtShell final : public Shell {
 public:
  bool Open(std::u16string_view url_or_path) override;
  bool OpenInEditor(std::u16string_view path) override;
  bool OpenFolder(std::u16string_view path) override;
};

}  // namespace threadminder
