/*
 * Shows the files the update check offers as a list of check boxes and hands the user's ticks back
 * to the update logic. The constructor adds one checkable row per entry of `lines_.lines`, in
 * order, so row numbers match positions in that vector. Command_Download_Click reads every row's
 * tick into a vector of the same order and passes it to AcceptDownloadChoice, which decides
 * whether the dialog closes. ChooseUpdates builds the lines from the update list, returns without
 * a window when there are none, and runs the dialog modally.
 */
#include "gui/download_window.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "gui/qt_text.h"

namespace threadminder {

FormDownload::FormDownload(UpdateList& list, DownloadLines lines, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), list_(list), lines_(std::move(lines)), dialogs_(dialogs) {
  setObjectName(QStringLiteral("Form_download"));
  setWindowTitle(ToQString(kDownloadWindowCaption));
  // CustomizeWindowHint makes only the listed hints apply: a title and a close box, with no
  // minimize or maximize button.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

  list_download_ = new QListWidget(this);
  list_download_->setObjectName(QStringLiteral("List_download"));
  list_download_->setToolTip(ToQString(kDownloadListTip));
  // Rows are added in the order of `lines_.lines`, so a row's index is also the index
  // Command_Download_Click reports its tick under.
  for (const std::u16string& line : lines_.lines) {
    auto* item = new QListWidgetItem(ToQString(line), list_download_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // A negative `highlighted` leaves no current row.
  if (lines_.highlighted >= 0) list_download_->setCurrentRow(lines_.highlighted);
  const int char_width = list_download_->fontMetrics().horizontalAdvance(QChar(0x56FD));
  // Sized in widths of one wide character, so the list scales with the font, e.g. 34 by 14 such
  // widths.
  list_download_->setMinimumSize(char_width * 34, char_width * 14);

  auto* download = new QPushButton(ToQString(kDownloadButtonCaption), this);
  download->setObjectName(QStringLiteral("Command_Download"));
  download->setToolTip(ToQString(kDownloadButtonTip));
  download->setDefault(true);
  auto* back = new QPushButton(ToQString(kBackButtonCaption), this);
  back->setObjectName(QStringLiteral("Command_Back"));
  back->setToolTip(ToQString(kBackButtonTip));
  // With autoDefault off, Enter still goes to Download even while Back has the focus.
  back->setAutoDefault(false);
  connect(download, &QPushButton::clicked, this, &FormDownload::Command_Download_Click);
  connect(back, &QPushButton::clicked, this, &FormDownload::reject);  // Esc and the close box too

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(download);
  buttons->addWidget(back);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_download_);
  layout->addLayout(buttons);
  // The dialog takes the size its layout asks for and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();
  // Centered on the available area of the screen it is on; left where it is when it has no screen.
  if (QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
}

void FormDownload::Command_Download_Click() {
  std::vector<bool> ticked;
  // `ticked[row]` is true only for a checked row.
  for (int row = 0; row < list_download_->count(); ++row)
    ticked.push_back(list_download_->item(row)->checkState() == Qt::Checked);
  // Any other result leaves the dialog open, so the user can change the ticks and try again.
  if (AcceptDownloadChoice(list_, lines_, ticked, dialogs_) == DownloadChoiceEnd::Close) accept();
}

void ChooseUpdates(UpdateList& list, Dialogs& dialogs, QWidget* parent) {
  DownloadLines lines = OpenDownloadChoice(list, dialogs);
  if (lines.lines.empty()) return;
  // The dialog lives on the stack; exec blocks until it is closed, and the ticks reach `list` only
  // through AcceptDownloadChoice.
  FormDownload window(list, std::move(lines), dialogs, parent);
  window.exec();
}

}  // namespace threadminder
