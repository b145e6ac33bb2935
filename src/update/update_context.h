#pragma once

#include <string>

#include "app/main_settings.h"
#include "core/dialogs.h"
#include "core/event_pump.h"
#include "harvest/http_fetcher.h"

namespace threadminder {

// What the update check works on: the main window's form (network settings read, status line
// written: a front end shows form.status at every pump), the two folders and the seams.
struct UpdateContext {
  MainSettings& form;
  std::u16string update_dir;  // ends in "/": UpdateDirectoryUrl() or a test's own site
  std::u16string app_dir;     // ends in "/": where the local definition files are
  Dialogs& dialogs;
  EventPump& pump;
  HttpFetcher& fetcher;
};

// The four-line message after unusable answers.
inline constexpr char16_t kReceiveErrorMessage[] =
    u"データ受信エラーが発生したため処理を中断します\r\n"
    u"ネットワークに接続されていない、もしくは切断された可能性があります\r\n"
    u"プロキシを使用している場合はプロキシの設定を見なおしてください\r\n"
    u"何度も同じエラーが出る場合は、アプリケーションを再起動してみてください";

}  // namespace threadminder
