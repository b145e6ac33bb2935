#include "gui/output_choosers.h"

#include <QFileDialog>

namespace threadminder {

std::optional<QString> QtOutputChoosers::ChooseFile(QWidget* owner, const QString& title,
                                                    const QString& start_folder,
                                                    const QStringList& filters) {
  QFileDialog dialog(owner, title, start_folder);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);  // the file need not exist; no overwrite question
  dialog.setOption(QFileDialog::ReadOnly, false);
  // Each filter is "label (pattern)"; the label already shows its pattern, so Qt's own copy of
  // it is hidden.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(filters);
  if (!filters.isEmpty()) dialog.selectNameFilter(filters.front());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

std::optional<QString> QtOutputChoosers::ChooseFolder(QWidget* owner, const QString& title,
                                                      const QString& start_folder) {
  const QString folder = QFileDialog::getExistingDirectory(owner, title, start_folder);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

}  // namespace threadminder
