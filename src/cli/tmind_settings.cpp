/*
 * Loads the settings through LoadSettings with the tmind hint text, so the commands that use it
 * load settings the same way.
 */
#include "cli/tmind_settings.h"

namespace threadminder {

LoadedSettings LoadTmindSettings(const AppPaths& paths, Dialogs& dialogs, EventPump& pump) {
  return LoadSettings(
      paths, dialogs, pump,
      u"コマンドラインからは tmind update --both で最新の定義ファイルを取得できます。");
}

}  // namespace threadminder
