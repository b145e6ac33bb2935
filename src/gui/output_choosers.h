#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace threadminder {

// The file and folder dialogs of the output file chooser, behind an interface so window tests
// answer them without a modal dialog.
class OutputChoosers {
 public:
  virtual ~OutputChoosers() = default;
  // A file to write (need not exist, no overwrite question); nullopt when cancelled.
  virtual std::optional<QString> ChooseFile(QWidget* owner, const QString& title,
                                            const QString& start_folder,
                                            const QStringList& filters) = 0;
  // A folder; nullopt when cancelled.
  virtual std::optional<QString> ChooseFolder(QWidget* owner, const QString& title,
                                              const QString& start_folder) = 0;
};

class QtOutputChoosers final : public OutputChoosers {
 public:
  std::optional<QString> ChooseFile(QWidget* owner, const QString& title,
                                    const QString& start_folder,
                                    const QStringList& filters) override;
  std::optional<QString> ChooseFolder(QWidget* owner, const QString& title,
                                      const QString& start_folder) override;
};

}  // namespace threadminder
