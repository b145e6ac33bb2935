#pragma once

#include "update/update_context.h"
#include "update/update_list.h"

namespace threadminder {

struct DownloadSummary {
  int selected = 0;      // entries with `selected` set
  int installed = 0;     // files that now hold the site's bytes
  bool stopped = false;  // an unusable answer or an Abort ended the downloads
  bool Complete() const { return !stopped && installed == selected; }
};

// Downloads every selected entry that may be offered, in list order, from update_dir + file into
// app_dir + file: the bytes as received, checked to load as a definition of the entry's kind,
// replacing an existing file only after it got its ".bak" name. The request time-out is the
// form's time-out + 60 seconds; failed requests are not retried unasked. Shows "処理が完了しました"
// at the end when anything was selected, and clears the status line.
DownloadSummary DownloadSelectedUpdates(UpdateList& list, UpdateContext& context);

}  // namespace threadminder
