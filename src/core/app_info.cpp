/*
 * Resolves the support site's base address at run time.
 */
#include "core/app_info.h"

#include <cstdlib>
#include <string_view>

#include "text/cp932.h"

namespace threadminder {

std::u16string SiteUrl() {
  const char* from_env = std::getenv("THREADMINDER_SITE_URL");
  // An empty environment variable counts as unset, so TM_SITE_URL is used.
  std::string_view url = (from_env != nullptr && *from_env != '\0') ? from_env : TM_SITE_URL;
  std::u16string text = FromUtf8(url);
  // A missing trailing slash is added, so relative names can be appended directly.
  if (text.empty() || text.back() != u'/') text += u'/';
  return text;
}

}  // namespace threadminder
