#pragma once

#include <string>
#include <string_view>

namespace threadminder {

inline constexpr char16_t kChooseFileTitle[] = u"保存するﾌｧｲﾙを指定してください。";
inline constexpr char16_t kChooseFolderTitle[] = u"保存先ﾌｫﾙﾀﾞを指定して下さい。";
inline constexpr char16_t kAllFilesFilter[] = u"すべてのファイル (*.*)";

// "出力タイプ (*.html)" for the mark "html".
std::u16string OutputTypeFilterLabel(std::u16string_view mark);
// The folder the folder browser starts at for the text of Text_out: an existing folder as it
// stands, a file path's folder, a path too long for the browser cut to 128 characters.
std::u16string FolderBrowserStart(std::u16string_view outfile);
// Text_out after a folder was chosen: the path with "/" appended when missing.
std::u16string ChosenFolderText(std::u16string_view folder);
// Text_out after a file was chosen: the path without spaces around it.
std::u16string ChosenFileText(std::u16string_view path);

}  // namespace threadminder
