#pragma once

#include <string>

namespace threadminder {

// The status line at the head of a message: "msg( N ) 取得中", from the fourth message of the
// run on followed by the estimate of the time left and the seconds per message so far.
std::u16string ProgressLine(long long msg_no, long long from_no, double to_no,
                            long long elapsed_seconds);

// One decimal, half away from zero ("1.0", "12.3").
std::u16string OneDecimal(double value);

}  // namespace threadminder
