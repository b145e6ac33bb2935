#pragma once

#include <string>

namespace threadminder {

// How an operation of the run that touches files or the network ended; the loop turns a
// failure into the folder-creation offer or the Abort / Retry / Ignore dialog.
struct RunCondition {
  enum class Kind { Ok, PathNotFound, Failed };
  Kind kind = Kind::Ok;
  std::u16string text;  // the system's own error text for Failed

  static RunCondition Ok() { return {}; }
  static RunCondition PathNotFound(std::u16string text = {}) {
    return {Kind::PathNotFound, std::move(text)};
  }
  static RunCondition Failed(std::u16string text) { return {Kind::Failed, std::move(text)}; }
  bool ok() const { return kind == Kind::Ok; }
};

}  // namespace threadminder
