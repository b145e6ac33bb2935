// The history window over large histories: opening it (every line built and the first page
// drawn) and scrolling through it, for 1,000 and 100,000 entries. Offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <string>

#include "gui/history_window.h"
#include "history/history_store.h"
#include "support/recording_dialogs.h"

namespace threadminder {
namespace {

// Reports success for every open request without opening anything.
class NoShell final : public Shell {
 public:
  bool Open(std::u16string_view) override { return true; }
  bool OpenInEditor(std::u16string_view) override { return true; }
  bool OpenFolder(std::u16string_view) override { return true; }
};

// Every entry has the same date and board; message numbers and titles repeat every ten entries,
// and one entry in three has a comment.
HistoryStore MakeStore(int entries) {
  HistoryStore store;
  for (int i = 0; i < entries; ++i) {
    HistoryEntry e;
    // Gives "0000" followed by the last digit of i; for example, i = 12 gives u"00002".
    const std::u16string n = std::u16string(u"0000") + static_cast<char16_t>(u'0' + i % 10);
    e.last_date = u"2026/12/01 10:20:30";
    e.last_msg_no = n;
    e.bbs_name = u"デモ掲示板";
    e.topic_title = u"長いトピックの題名がここに入りますｶﾀｶﾅも少し " + n;
    e.comment = i % 3 == 0 ? u"コメント" : u"";
    store.Append(e);
  }
  return store;
}

// Each iteration builds the window, shows it, processes pending events and grabs it, so both
// building every line and drawing the first page fall inside the timing.
void BM_OpenHistoryWindow(benchmark::State& state) {
  HistoryStore store = MakeStore(static_cast<int>(state.range(0)));
  DefinitionList<OutputListEntry> outputs;
  testing::RecordingDialogs dialogs;
  NoShell shell;
  WatchList watch;
  for (auto _ : state) {
    FormRecord window(store, outputs, watch, {}, dialogs, shell);
    window.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(window.grab());
  }
  // Inverting an iteration-invariant rate gives time per entry; for example, 1,000 entries opened
  // in 50 ms come to 50 µs per entry.
  state.counters["per_entry_us"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenHistoryWindow)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One page drawn at ten places spread over the list.
void BM_ScrollHistoryList(benchmark::State& state) {
  HistoryStore store = MakeStore(static_cast<int>(state.range(0)));
  DefinitionList<OutputListEntry> outputs;
  testing::RecordingDialogs dialogs;
  NoShell shell;
  WatchList watch;
  // The window is built once, outside the loop, so only scrolling and drawing are timed.
  FormRecord window(store, outputs, watch, {}, dialogs, shell);
  window.show();
  auto* list = window.findChild<QListView*>(QStringLiteral("List_Recod"));
  QScrollBar* bar = list->verticalScrollBar();
  for (auto _ : state) {
    for (int step = 0; step < 10; ++step) {
      // Multiplying before dividing gives the positions 0, max/9, …, max without integer division
      // dropping them to 0; for example, with a maximum of 900, step 3 gives 300.
      bar->setValue(bar->maximum() * step / 9);
      benchmark::DoNotOptimize(list->viewport()->grab());
    }
  }
}
BENCHMARK(BM_ScrollHistoryList)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace threadminder

int main(int argc, char** argv) {
  // This has to be set before QApplication is constructed so that the offscreen platform is chosen
  // and no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
