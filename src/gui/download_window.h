#pragma once

#include <QDialog>

#include "core/dialogs.h"
#include "update/download_choice.h"
#include "update/update_list.h"

class QListWidget;

namespace threadminder {

// Form_download: the files the update check offers, one line with a check box each. The
// ticked lines' entries are marked selected; nothing is downloaded here.
class FormDownload final : public QDialog {
  Q_OBJECT

 public:
  FormDownload(UpdateList& list, DownloadLines lines, Dialogs& dialogs, QWidget* parent = nullptr);

  void Command_Download_Click();

 private:
  UpdateList& list_;
  DownloadLines lines_;
  Dialogs& dialogs_;
  QListWidget* list_download_;
};

// The choice step of a check: opens the window over the offered entries, or tells the user that
// everything is up to date.
void ChooseUpdates(UpdateList& list, Dialogs& dialogs, QWidget* parent);

}  // namespace threadminder
