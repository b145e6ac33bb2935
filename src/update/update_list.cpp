/*
 * Decides which names from the version file may be written and which entries may be offered. A
 * name qualifies only by its characters and its ending. IsOffered combines state, kind, version
 * and that name test in one place.
 */
#include "update/update_list.h"

#include "core/app_info.h"

namespace threadminder {
namespace {

bool EndsWith(std::u16string_view text, std::u16string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// C0 controls, DEL, and the C1 range 0x80 to 0x9F.
bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

bool IsPlainDefinitionName(std::u16string_view file) {
  if (file == u"." || file == u"..") return false;
  for (char16_t c : file) {
    // Both separator styles are refused, so the name cannot lead into another folder.
    if (c == u'/' || c == u'\\' || IsControl(c)) return false;
  }
  return EndsWith(file, u".bbs") || EndsWith(file, u".out");
}

UpdateKind UpdateKindOf(std::u16string_view file) {
  if (!IsPlainDefinitionName(file)) return UpdateKind::Other;
  // A name that reaches here and does not end in ".bbs" ends in ".out".
  return EndsWith(file, u".bbs") ? UpdateKind::Board : UpdateKind::Output;
}

bool IsOffered(const UpdateEntry& entry) {
  return (entry.state == UpdateState::New || entry.state == UpdateState::Newer) &&
         entry.kind != UpdateKind::Other && entry.version.has_value() &&
         IsPlainDefinitionName(entry.file);
}

std::u16string UpdateDirectoryUrl() { return SiteUrl() + u"tmind/"; }

}  // namespace threadminder
