#pragma once

#include "update/update_context.h"
#include "update/update_list.h"

namespace threadminder {

// Unusable answers to the version request that are retried before the check gives up.
inline constexpr int kVersionRetryLimit = 10;

// Checks the network settings, fetches update_dir + "version" (time-out retries, unusable-answer
// retries with a 2-second pause, Cancel after every request, the error dialog for a failed
// request) and reads it into `list`. True when the list holds at least one record; on false the
// user has been told why and the status line is empty.
bool FetchUpdateList(UpdateList& list, UpdateContext& context);

}  // namespace threadminder
