/*
 * Builds the HTML pages that tie an output's files together: a list page with a link for each
 * output file found in the folder, and a frame page that shows the first message file, the first
 * index file and, for several files, the list. BuildListPage relies on the order SortFoundFiles
 * leaves, so that each index file comes right after its message file and can be paired with it.
 * The first_message and first_index that BuildListPage records then feed BuildFramePage. Every
 * file name placed in a link goes through EscapeFileNameForPage, and each page's META names UTF-8
 * or the other charset by its OutputCharset argument.
 */
#include "view/view_pages.h"

#include <algorithm>

#include "text/search.h"

namespace threadminder {
namespace {

// Both pages use this as their opening, followed by the base name as the title.
constexpr char16_t kListHead[] = u"<HTML><HEAD><TITLE>";
constexpr char16_t kListTitleEnd[] =
    u" INDEX</TITLE><META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=x-sjis'></HEAD>"
    u"<BODY><SMALL>出力ファイル一覧</SMALL>";
constexpr char16_t kMessageLinkOpen[] = u"<BR><A HREF=\"";
constexpr char16_t kMessageLinkMid[] = u"\" TARGET='message'>";
constexpr char16_t kMessageLinkClose[] = u"</A>";
constexpr char16_t kPairedIndexOpen[] = u" (<A HREF=\"";
constexpr char16_t kPairedIndexClose[] = u"\" TARGET='index'>idx</A>)";
constexpr char16_t kIndexLinkOpen[] = u"<BR>index(<A HREF=\"";
constexpr char16_t kIndexLinkMid[] = u"\" TARGET='index'>";
constexpr char16_t kIndexLinkClose[] = u"</A>)";
constexpr char16_t kFooterOpen[] = u"<BR><HR><SMALL>分割条件：";
constexpr char16_t kFooterClose[] = u"</SMALL>";
constexpr char16_t kListEnd[] = u"</BODY></HTML>";
constexpr char16_t kListTitleEndUtf8[] =
    u" INDEX</TITLE><META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=utf-8'></HEAD>"
    u"<BODY><SMALL>出力ファイル一覧</SMALL>";

constexpr char16_t kFrameTitleEnd[] =
    u"</TITLE><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=x-sjis\"></HEAD>";
constexpr char16_t kFrameTitleEndUtf8[] =
    u"</TITLE><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\"></HEAD>";
constexpr char16_t kFrameSrcEnd[] = u"\" SCROLLING=\"auto\" MARGINHEIGHT=\"5\" MARGINWIDTH=\"5\">";
constexpr char16_t kMessageFrame[] = u"<FRAME NAME=\"message\" SRC=\"";
constexpr char16_t kIndexFrame[] = u"<FRAME NAME=\"index\" SRC=\"";
constexpr char16_t kListFrame[] = u"<FRAME NAME=\"list\" SRC=\"";
constexpr char16_t kColsStar[] = u"<FRAMESET COLS=\"*\" FRAMEBORDER=\"1\" FRAMESPACING=\"0\">";
constexpr char16_t kCols200[] = u"<FRAMESET COLS=\"200,*\" FRAMEBORDER=\"1\" FRAMESPACING=\"0\">";
constexpr char16_t kCols120[] = u"<FRAMESET COLS=\"120,*\" FRAMEBORDER=\"1\" FRAMESPACING=\"0\">";
constexpr char16_t kRows150[] = u"<FRAMESET ROWS=\"*,150\" FRAMEBORDER=\"1\" FRAMESPACING=\"0\">";
constexpr char16_t kRows100[] = u"<FRAMESET ROWS=\"100,*\" FRAMEBORDER=\"1\" FRAMESPACING=\"0\">";
constexpr char16_t kFramesetEnd[] = u"</FRAMESET>";
constexpr char16_t kNoFrames[] =
    u"<NOFRAMES><P>このページはフレームに対応したブラウザでのみアクセスできます。</P></NOFRAMES>"
    u"</HTML>";

// Only A to Z are folded, so the sort key does not depend on any locale; every other code unit
// stays as it is.
std::u16string LowerAscii(std::u16string_view text) {
  std::u16string lower(text);
  for (auto& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return lower;
}

// The part of a found name after the base, cut before its last ".".
std::u16string SuffixOf(std::u16string_view name, std::size_t base_length) {
  // A name shorter than the base gives an empty suffix, which BuildListPage then lists as an
  // unnumbered message file.
  if (name.size() < base_length) return {};
  std::u16string suffix(name.substr(base_length));
  // Only the last dot is cut: with base "log", "log_0001_idx.html" leaves "_0001_idx".
  std::size_t dot = suffix.rfind(u'.');
  if (dot != std::u16string::npos) suffix.resize(dot);
  return suffix;
}

}  // namespace

std::u16string EscapeFileNameForPage(std::u16string_view name) {
  return EscapeHtmlText(EscapeUrl(name));
}

void SortFoundFiles(std::vector<FoundFile>& files) {
  // Because '.' sorts before '_', "log_0001.html" lands just before "log_0001_idx.html", the order
  // the pairing in BuildListPage needs; stable_sort keeps the search order of names that fold to
  // the same key.
  auto key = [](const FoundFile& f) { return LowerAscii(f.folder) + u" " + LowerAscii(f.name); };
  std::stable_sort(files.begin(), files.end(),
                   [&](const FoundFile& a, const FoundFile& b) { return key(a) < key(b); });
}

ListPage BuildListPage(std::u16string_view base, const std::vector<FoundFile>& sorted, bool devide,
                       std::u16string_view condition, OutputCharset charset) {
  ListPage page;
  page.text = kListHead + std::u16string(base) +
              (charset == OutputCharset::Utf8 ? kListTitleEndUtf8 : kListTitleEnd);
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const std::u16string& name = sorted[i].name;
    std::u16string suffix = SuffixOf(name, base.size());
    // The pages' own list and index files are never listed.
    if (suffix.ends_with(u"_list") || suffix.ends_with(u"_index")) continue;
    const bool numbered = !suffix.empty() && suffix.front() == u'_';
    // With splitting on, only numbered files (a suffix starting with "_") are listed; with it off,
    // unnumbered files are listed too.
    if (!numbered && devide) continue;
    if (numbered) suffix.erase(0, 1);

    // Every suffix not ending in "idx" is a message file, labelled by its number, or by "msg" when
    // it has no suffix.
    if (!suffix.ends_with(u"idx")) {
      if (page.first_message.empty()) page.first_message = name;
      page.text += kMessageLinkOpen + EscapeFileNameForPage(name) + kMessageLinkMid +
                   EscapeHtmlText(suffix.empty() ? u"msg" : suffix) + kMessageLinkClose;
      ++page.message_links;
      continue;
    }
    if (page.first_index.empty()) page.first_index = name;
    // Pairing trace: "log_0001_idx.html" with "_idx" removed equals the previous entry,
    // "log_0001.html", so it gets a short "idx" link after that message link instead of a line of
    // its own.
    if (i > 0 && ReplaceAll(name, u"_idx", u"") == sorted[i - 1].name) {
      page.text += kPairedIndexOpen + EscapeFileNameForPage(name) + kPairedIndexClose;
    } else {
      // An unsplit index of an earlier run has the suffix "idx" alone: its label is empty.
      std::u16string label = suffix.size() >= 4 ? suffix.substr(0, suffix.size() - 4) : u"";
      page.text += kIndexLinkOpen + EscapeFileNameForPage(name) + kIndexLinkMid +
                   EscapeHtmlText(label) + kIndexLinkClose;
    }
    ++page.index_links;
  }
  // The footer naming the split condition appears only when splitting is on.
  if (devide) page.text += kFooterOpen + std::u16string(condition) + kFooterClose;
  page.text += kListEnd;
  return page;
}

std::u16string SplitConditionText(const MainSettings& form) {
  // devidekind chooses between count, date and size splitting; any other value, or an unknown date
  // kind, gives an empty condition.
  switch (form.devidekind) {
    case 0:
      // devidecnt and devidefilesize are appended as stored, without any check that they hold
      // numbers.
      return form.devidecnt + u"件";
    case 1:
      switch (form.devidedatekind) {
        case 0:
          return u"日別";
        case 1:
          return u"週別";
        case 2:
          return u"月別";
        default:
          return u"";
      }
    case 2:
      return form.devidefilesize + u"KB";
    default:
      return u"";
  }
}

std::u16string BuildFramePage(std::u16string_view base, std::u16string_view first_message,
                              std::u16string_view first_index, bool multi_file,
                              IndexPlacement placement, OutputCharset charset) {
  const std::u16string m = kMessageFrame + EscapeFileNameForPage(first_message) + kFrameSrcEnd;
  const std::u16string x = kIndexFrame + EscapeFileNameForPage(first_index) + kFrameSrcEnd;
  const std::u16string l =
      kListFrame + EscapeFileNameForPage(std::u16string(base) + u"_list.html") + kFrameSrcEnd;

  std::u16string body;
  // A single file shows the message frame alone, or with the index 200 wide at the left or 150
  // high at the bottom. With several files the list sits in a column 120 wide, except when the
  // index is at the left: then list and index share a 200-wide column, with the list 100 high on
  // top.
  if (!multi_file) {
    switch (placement) {
      case IndexPlacement::None:
        body = kColsStar + m + kFramesetEnd;
        break;
      case IndexPlacement::Left:
        body = kCols200 + x + m + kFramesetEnd;
        break;
      case IndexPlacement::Bottom:
        body = kRows150 + m + x + kFramesetEnd;
        break;
    }
  } else {
    switch (placement) {
      case IndexPlacement::None:
        body = kCols120 + l + m + kFramesetEnd;
        break;
      case IndexPlacement::Left:
        body = kCols200 + (kRows100 + l + x + kFramesetEnd) + m + kFramesetEnd;
        break;
      case IndexPlacement::Bottom:
        body = kCols120 + l + (kRows150 + m + x + kFramesetEnd) + kFramesetEnd;
        break;
    }
  }
  // The frame page has no BODY; it ends with the NOFRAMES note and the closing HTML tag.
  return kListHead + std::u16string(base) +
         (charset == OutputCharset::Utf8 ? kFrameTitleEndUtf8 : kFrameTitleEnd) + body + kNoFrames;
}

}  // namespace threadminder
