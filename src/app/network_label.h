#pragma once

#include <string>

#include "app/main_settings.h"

namespace threadminder {

// The captions of Option_Proxy(0..2).
inline constexpr const char16_t* kProxyCaptions[] = {u"既定値を使用", u"使用しない", u"使用する"};

// Label_Network: ﾌﾟﾛｷｼ(既定値を使用) ﾀｲﾑｱｳﾄ(15秒) ﾘﾄﾗｲ(100回) for the defaults; with the named
// proxy its address and port follow the caption directly.
std::u16string NetworkLabel(const MainSettings& settings);

}  // namespace threadminder
