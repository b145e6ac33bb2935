#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/shell.h"
#include "gui/output_choosers.h"

namespace threadminder::testing {

// Records what the window asked the desktop to open.
class RecordingShell final : public Shell {
 public:
  std::vector<std::u16string> opened, edited, folders;
  bool Open(std::u16string_view what) override {
    opened.emplace_back(what);
    return true;
  }
  bool OpenInEditor(std::u16string_view path) override {
    edited.emplace_back(path);
    return true;
  }
  bool OpenFolder(std::u16string_view path) override {
    folders.emplace_back(path);
    return true;
  }
};

// Answers the output file chooser's dialogs from the test and remembers how they were asked.
class ScriptedChoosers final : public OutputChoosers {
 public:
  std::optional<QString> answer;
  QString title, start_folder;
  QStringList filters;
  int file_asks = 0, folder_asks = 0;

  std::optional<QString> ChooseFile(QWidget*, const QString& t, const QString& start,
                                    const QStringList& f) override {
    ++file_asks;
    title = t;
    start_folder = start;
    filters = f;
    return answer;
  }
  std::optional<QString> ChooseFolder(QWidget*, const QString& t, const QString& start) override {
    ++folder_asks;
    title = t;
    start_folder = start;
    return answer;
  }
};

// Calls `step` from the event loop every few milliseconds until it returns true; what a user
// would do while a run or a modal window is busy.
class Repeating {
 public:
  explicit Repeating(std::function<bool()> step) : step_(std::move(step)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (step_()) timer_.stop();
    });
    timer_.start(5);
  }

 private:
  std::function<bool()> step_;
  QTimer timer_;
};

}  // namespace threadminder::testing
