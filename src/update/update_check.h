#pragma once

#include <functional>

#include "update/download_updates.h"
#include "update/update_context.h"
#include "update/update_list.h"

namespace threadminder {

// What a check examines: the three commands of the check menu.
enum class UpdateKinds { Boards, Outputs, Both };

constexpr bool ChecksBoards(UpdateKinds kinds) { return kinds != UpdateKinds::Outputs; }
constexpr bool ChecksOutputs(UpdateKinds kinds) { return kinds != UpdateKinds::Boards; }

struct UpdateCheckResult {
  // The version file was read: the lists of the examined kinds are to be filled again.
  bool fetched = false;
  int offered = 0;  // entries marked new or newer
  DownloadSummary downloads;
};

// One check command between the front end's run mode on and off: FetchUpdateList, MarkUpdates
// for the kinds (boards first), `choose` to tick entries (Form_download, or the terminal's
// questions), DownloadSelectedUpdates. `choose` runs whenever the version file was read, also
// when nothing is offered (it then tells the user, see OpenDownloadChoice).
UpdateCheckResult CheckForUpdates(UpdateList& list, UpdateKinds kinds, UpdateContext& context,
                                  const std::function<void(UpdateList&)>& choose);

}  // namespace threadminder
