#pragma once

#include <string>

#include "app/main_settings.h"
#include "core/event_pump.h"
#include "harvest/http_fetcher.h"
#include "history/history_store.h"

namespace threadminder {

// What the page of a topic's last message says about newer messages.
struct NewMessageCheck {
  enum class Outcome { Checked, NoBoard, NoNumber, FetchFailed, Cancelled };
  Outcome outcome = Outcome::FetchFailed;
  long long last = 0;     // the last message fetched, from the history
  long long newest = 0;   // the newest number the page names (Checked)
  std::u16string reason;  // why not Checked, in the system's words where it has them

  long long NewCount() const { return newest > last ? newest - last : 0; }
};

// Fetches the page of the entry's last message once (no harvesting, nothing written) and reads
// the board's newest-message item. `network` gives the proxy and time-out settings.
NewMessageCheck CheckForNewMessages(const HistoryEntry& entry, std::u16string_view app_dir,
                                    const MainSettings& network, HttpFetcher& fetcher,
                                    EventPump& pump);

// One line for the user: the topic and how many messages are new, or why it was not checked.
std::u16string NewMessageLine(const HistoryEntry& entry, const NewMessageCheck& check);

}  // namespace threadminder
