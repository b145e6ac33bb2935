/*
 * Runs one update check in order: fetch and parse the version file, mark the chosen kinds, count
 * the offered entries, let `choose` tick them, then download.
 */
#include "update/update_check.h"

#include "update/mark_updates.h"
#include "update/update_fetch.h"

namespace threadminder {

UpdateCheckResult CheckForUpdates(UpdateList& list, UpdateKinds kinds, UpdateContext& context,
                                  const std::function<void(UpdateList&)>& choose) {
  UpdateCheckResult result;
  // A failed fetch empties the list, so the front end is not left with entries from this check or
  // an earlier one.
  if (!FetchUpdateList(list, context)) {
    list.clear();
    return result;
  }
  result.fetched = true;
  if (ChecksBoards(kinds)) MarkUpdates(list, UpdateKind::Board, context.app_dir);
  if (ChecksOutputs(kinds)) MarkUpdates(list, UpdateKind::Output, context.app_dir);
  for (const UpdateEntry& entry : list) result.offered += IsOffered(entry) ? 1 : 0;
  if (choose) choose(list);
  result.downloads = DownloadSelectedUpdates(list, context);
  return result;
}

}  // namespace threadminder
