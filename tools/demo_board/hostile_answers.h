#pragma once

#include <httplib.h>

#include <atomic>

#include "board_options.h"

namespace threadminder::demo {

// Answers `req` the hostile way `kind`; `stopping` ends every wait and endless body at once.
// `page` is the page a normal answer would carry (sent where the attack is in the headers).
void ServeHostile(Hostile kind, const httplib::Request& req, httplib::Response& res,
                  const std::string& page, const std::string& content_type,
                  const std::atomic<bool>& stopping);

// The page bytes of message `mid` with a subject holding <@AUTHOR> 1000 times and an author
// holding <@DATE> 1000 times: every tag a template expansion must not multiply.
std::u16string AmplifyingPage(long long mid, long long newest, std::u16string_view charset);

}  // namespace threadminder::demo
