/*
 * Loads an output HTML type file from the application folder. It first confirms the file exists,
 * then reads the [basic] special key and five html sections as whole text blocks. It then parses
 * charset and values, and on the first that fails it shows an error box and returns nullopt.
 * ParseOutputCharset maps a charset text to the enum, with an empty text meaning Shift_JIS.
 */
#include "core/output_type.h"

#include <filesystem>
#include <system_error>

#include "core/app_info.h"
#include "core/section_file.h"
#include "text/path_text.h"
#include "text/search.h"

namespace threadminder {
namespace {

void ShowKeyError(Dialogs& dialogs, std::u16string_view first_line, std::u16string_view value,
                  std::u16string_view second_line) {
  // The message is first_line followed by value, then CRLF, then second_line.
  dialogs.ShowMessage(
      kAppName, DialogIcon::Error,
      std::u16string(first_line) + std::u16string(value) + u"\r\n" + std::u16string(second_line));
}

}  // namespace

std::optional<OutputCharset> ParseOutputCharset(std::u16string_view text) {
  // For example, "  utf-8 " becomes "UTF-8" and gives Utf8, while a missing key reads as "" and
  // keeps Shift_JIS.
  const std::u16string name = ToUpperAscii(TrimSpaces(text));
  if (name.empty() || name == u"SHIFT_JIS") return OutputCharset::ShiftJis;
  if (name == u"UTF-8") return OutputCharset::Utf8;
  return std::nullopt;
}

std::optional<OutputType> LoadOutputType(std::u16string_view app_dir, std::u16string_view file,
                                         Dialogs& dialogs) {
  // The path is plain concatenation, so app_dir must already end in a separator.
  std::u16string path(app_dir);
  path += file;
  std::error_code error;
  // The error_code overload does not throw. A status query that fails counts as "not a regular
  // file", as does a directory.
  if (file.empty() || !std::filesystem::is_regular_file(ToPath(path), error)) {
    dialogs.ShowMessage(kAppName, DialogIcon::Error,
                        u"出力HTMLタイプ設定ファイルが存在しません\r\nファイル名：" + path +
                            u"\r\nファイルがあるのにエラーになる場合はアプリケーションを再起動"
                            u"してください。");
    return std::nullopt;
  }
  OutputType type;
  type.special = ReadKey(path, u"basic", u"special", u"");
  // ReadSection joins the section's lines with no separator, so each html block loses its line
  // breaks. A missing section gives "".
  type.html1 = ReadSection(path, u"html1", u"");
  type.html2 = ReadSection(path, u"html2", u"");
  type.html3 = ReadSection(path, u"html3", u"");
  type.html1_idx = ReadSection(path, u"html1_idx", u"");
  type.html2_idx = ReadSection(path, u"html2_idx", u"");

  const std::u16string charset = ReadKey(path, u"basic", u"charset", u"");
  const std::optional<OutputCharset> parsed_charset = ParseOutputCharset(charset);
  if (!parsed_charset) {
    ShowKeyError(dialogs, u"出力文字コードが不正です[basic] charset=", charset,
                 u"shift_jisかutf-8を指定してください");
    return std::nullopt;
  }
  type.charset = *parsed_charset;
  const std::u16string values = ReadKey(path, u"basic", u"values", u"");
  std::optional<std::vector<ValueShape>> shapes = ParseValueShapes(values);
  if (!shapes) {
    ShowKeyError(dialogs, u"値の整形が不正です[basic] values=", values,
                 u"text, csv, html, tsvをカンマで区切って指定してください");
    return std::nullopt;
  }
  type.values = std::move(*shapes);
  return type;
}

}  // namespace threadminder
