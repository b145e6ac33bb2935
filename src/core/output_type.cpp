#include "core/output_type.h"

#include <filesystem>
#include <system_error>

#include "core/app_info.h"
#include "core/section_file.h"
#include "text/path_text.h"

namespace threadminder {

std::optional<OutputType> LoadOutputType(std::u16string_view app_dir, std::u16string_view file,
                                         Dialogs& dialogs) {
  std::u16string path(app_dir);
  path += file;
  std::error_code error;
  if (file.empty() || !std::filesystem::is_regular_file(ToPath(path), error)) {
    dialogs.ShowMessage(kAppName, DialogIcon::Error,
                        u"出力HTMLタイプ設定ファイルが存在しません\r\nファイル名：" + path +
                            u"\r\nファイルがあるのにエラーになる場合はアプリケーションを再起動"
                            u"してください。");
    return std::nullopt;
  }
  OutputType type;
  type.special = ReadKey(path, u"basic", u"special", u"");
  type.html1 = ReadSection(path, u"html1", u"");
  type.html2 = ReadSection(path, u"html2", u"");
  type.html3 = ReadSection(path, u"html3", u"");
  type.html1_idx = ReadSection(path, u"html1_idx", u"");
  type.html2_idx = ReadSection(path, u"html2_idx", u"");
  return type;
}

}  // namespace threadminder
