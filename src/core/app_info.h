#pragma once

#include <string>

namespace threadminder {

inline constexpr char16_t kAppName[] = u"Threadminder";
// Major "." minor with at least two digits.
inline constexpr char16_t kAppVersion[] = u"0.26";

// Base address of the support site, ending in "/": the build's TM_SITE_URL unless the
// environment variable THREADMINDER_SITE_URL overrides it.
std::u16string SiteUrl();

}  // namespace threadminder
