#include "app/network_label.h"

#include <iterator>

namespace threadminder {

std::u16string NetworkLabel(const MainSettings& settings) {
  std::u16string label = u"ﾌﾟﾛｷｼ(";
  // An out-of-range index leaves every option unselected: no caption.
  if (settings.proxy >= 0 && settings.proxy < static_cast<int>(std::size(kProxyCaptions)))
    label += kProxyCaptions[settings.proxy];
  if (settings.proxy == 2) label += settings.ip + u":" + settings.port;
  label += u") ﾀｲﾑｱｳﾄ(" + settings.timeout + u"秒) ﾘﾄﾗｲ(" + settings.retry + u"回)";
  return label;
}

}  // namespace threadminder
