#pragma once

#include <string>
#include <string_view>

#include "app/main_settings.h"
#include "core/board_definition.h"
#include "core/dialogs.h"
#include "harvest/http_fetcher.h"
#include "harvest/run_context.h"

namespace threadminder {

// Requests per message from the empty-answer rule: the first and this many more.
inline constexpr int kEmptyRetryLimit = 10;
// An answer longer than this many bytes is as unusable as an empty one.
inline constexpr std::size_t kMaxPageBytes = 2000001;

// url1 + the number zero-padded to at least `msg_keta` digits + url2.
std::u16string MessageUrl(std::u16string_view url1, long long msg_no, int msg_keta,
                          std::u16string_view url2);

// Sets the client's access mode, proxy and time-out from the form. False (after its message)
// when the named proxy lacks its address or port.
bool ApplyNetworkSettings(const MainSettings& form, HttpFetcher& fetcher, Dialogs& dialogs);

struct PageFetch {
  enum class Result { Page, Cancelled, GaveUp, Aborted };
  Result result = Result::Page;
  std::string bytes;              // the page; empty after an ignored failure
  std::string content_type = {};  // the answer's Content-Type header
};

// The page text in the board's charset: [basic] charset when given, else charchange.
std::u16string DecodeBoardPage(const BoardDefinition& board, std::string_view bytes,
                               std::string_view content_type);

// The page of the current message, with the time-out and empty-answer retries, the Cancel
// check after every request and the error dialog for a failed request.
PageFetch FetchMessagePage(RunContext& context);

}  // namespace threadminder
