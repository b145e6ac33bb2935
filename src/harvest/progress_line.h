#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace threadminder {

// The status line at the head of a message: "msg( N ) 取得中", from the fourth message of the
// run on followed by the estimate of the time left and the seconds per message so far.
std::u16string ProgressLine(long long msg_no, long long from_no, double to_no,
                            long long elapsed_seconds);

// The message number of a status that is only the head of a message (ProgressLine's text, with
// or without the loop's wait note); nullopt for every other status (retries, busy pages, the
// run's ending), so a log can keep those while it thins out the per-message lines.
std::optional<long long> ProgressLineNumber(std::u16string_view status);

// One decimal, half away from zero ("1.0", "12.3").
std::u16string OneDecimal(double value);

}  // namespace threadminder
