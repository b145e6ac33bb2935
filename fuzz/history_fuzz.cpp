// record.dat on arbitrary bytes: LoadHistory never crashes, and what it loads is saved and
// read back unchanged, in the same order (sorting included).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/clock.h"
#include "fuzz_support.h"
#include "history/history_store.h"
#include "text/path_text.h"

namespace {

using namespace threadminder;

bool SameEntry(const HistoryEntry& a, const HistoryEntry& b) {
  for (int field = 0; field < kHistoryFieldCount; ++field) {
    if (HistoryField(a, field) != HistoryField(b, field)) return false;
  }
  return true;
}

bool SameEntries(const HistoryStore& a, const HistoryStore& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!SameEntry(a.Entry(i), b.Entry(i))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A file that cannot be read is moved aside under a new name: a fresh folder each time.
  const std::filesystem::path dir = fuzz::ScratchDir() / "history";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "record.dat";
  fuzz::WriteScratch("history/record.dat", fuzz::Bytes(data, size));

  const SystemClock clock;
  QuietDialogs dialogs;
  HistoryStore loaded;
  loaded.LoadHistory(FromPath(file), dialogs, clock);
  if (loaded.empty()) return 0;

  const std::u16string again_path = FromPath(dir / "again.dat");
  TM_FUZZ_CHECK(loaded.SaveHistory(again_path));
  HistoryStore again;
  QuietDialogs again_dialogs;
  again.LoadHistory(again_path, again_dialogs, clock);
  TM_FUZZ_CHECK(again_dialogs.texts.empty());
  TM_FUZZ_CHECK(SameEntries(loaded, again));

  const auto order = loaded.SortedOrder(clock);
  TM_FUZZ_CHECK(order.size() == loaded.size());
  loaded.SortHistory(clock);
  for (std::size_t i = 0; i < order.size(); ++i) {
    TM_FUZZ_CHECK(SameEntry(loaded.Entry(i), again.Entry(order[i])));
  }
  return 0;
}
