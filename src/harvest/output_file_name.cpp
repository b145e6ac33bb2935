/*
 * Builds output file paths from form.outfile. With splitting on, a numbered suffix goes between
 * the name and its extension; an index file gets "_idx" before its extension. EnsureExtension
 * first adds "." plus the output mark when the file name part has no dot, so the later rfind of
 * '.' always finds the extension.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include "harvest/output_files.h"
#include "text/file_name.h"
#include "text/number.h"

namespace threadminder {
namespace {

// The folder part keeps its separator; only the file name part is looked at for a dot.
std::size_t FileNameStart(std::u16string_view path) {
  // Example: "out/log.v2/page" has no dot after the last separator, so it becomes
  // "out/log.v2/page." plus the mark.
  std::size_t slash = path.rfind(kPathSeparator);
  return slash == std::u16string_view::npos ? 0 : slash + 1;
}

void EnsureExtension(std::u16string& path, std::u16string_view mark) {
  if (path.find(u'.', FileNameStart(path)) == std::u16string::npos) {
    path += u'.';
    path += mark;
  }
}

}  // namespace

std::u16string OutputFileName(const MainSettings& form, long long file_seq, long long count,
                              bool index_file) {
  std::u16string name = form.outfile;
  if (form.devide) {
    EnsureExtension(name, form.output.mark);
    // The file name part now holds a dot, so the last dot of the path lies in it.
    const std::size_t dot = name.rfind(u'.');
    const std::u16string extension = name.substr(dot + 1);
    name.resize(dot);

    long long number = file_seq;
    int digits = 0;
    if (form.devidekind == 0) {
      // Count mode: with devidecnt "100", file_seq 3 and count 101, the name takes number 4.
      // Digits are 3 in count mode, 4 for kind 2 and 0 otherwise.
      if (count > RoundToWhole<std::int64_t>(ReadNumber(form.devidecnt))) ++number;
      digits = 3;
    } else if (form.devidekind == 2) {
      digits = 4;
    }
    name += u'_';
    name += FormatPadded(number, digits);
    name += u'.';
    name += extension;
  }
  if (index_file) {
    EnsureExtension(name, form.output.mark);
    // Example: "log_004.html" becomes "log_004_idx.html".
    name.insert(name.rfind(u'.'), u"_idx");
  }
  return name;
}

TemplateContext MakeTemplateContext(const MainSettings& form) {
  return TemplateContext{form.url1, form.url2, form.board.name, form.board.url,
                         form.board.first_msgno};
}

}  // namespace threadminder
