#include "core/save_report.h"

#include <string>

#include "core/app_info.h"

namespace threadminder {

// Builds one error box for a failed save: the heading, then the path, then the reason on a third
// line only when the reason is not empty.
void ReportSaveFailure(Dialogs& dialogs, std::u16string_view heading, std::u16string_view path,
                       std::u16string_view reason) {
  std::u16string text(heading);
  text += u"\r\n";
  text += path;
  if (!reason.empty()) {
    text += u"\r\n";
    text += reason;
  }
  dialogs.ShowMessage(kAppName, DialogIcon::Error, text);
}

}  // namespace threadminder
