#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "harvest/scripted_fetcher.h"
#include "support/fake_seams.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"
#include "update/update_context.h"

namespace threadminder::testing {

inline constexpr char16_t kSite[] = u"http://site.test/tmind/";

// Text with LF line ends as the Shift_JIS CR LF lines of a definition or version file.
inline std::string Sjis(std::u16string_view text) {
  std::u16string crlf;
  for (char16_t c : text) {
    if (c == u'\n') crlf += u'\r';
    crlf += c;
  }
  return EncodeSjis(crlf);
}

// A board definition that passes every check, with its version.
inline std::string BoardFile(int version, std::u16string_view name = u"板") {
  return Sjis(u"[basic]\nname=" + std::u16string(name) + u"\nversion=" +
              FromUtf8(std::to_string(version)) +
              u"\nitem_cnt=1\n[item1]\nname=本文\nbf_from=<b>\naf_from=</b>\nattr=<@BODY>\n");
}

inline std::string OutputFile(int version) {
  return Sjis(u"[basic]\nname=出力\nmark=txt\nversion=" + FromUtf8(std::to_string(version)) +
              u"\n[html2]\n<@BODY><@SYS_CR><@SYS_LF>\n");
}

// The seams and folders of one update check: a scripted site at kSite, a temporary app_dir,
// recorded boxes, a pump that never sleeps and records the status line at every pump.
struct UpdateFixture {
  UpdateFixture() {
    form.timeout = u"15";
    form.retry = u"3";
    pump.on_pump = [this] {
      if (statuses.empty() || statuses.back() != form.status) statuses.push_back(form.status);
      if (on_pump) on_pump();
    };
  }

  std::u16string AppDir() const { return home.dir(); }
  UpdateContext Context() { return {form, kSite, home.dir(), dialogs, pump, fetcher}; }
  void Site(std::u16string_view file, std::vector<FetchOutcome> answers) {
    fetcher.Script(kSite + std::u16string(file), std::move(answers));
  }
  bool Exists(const std::string& name) const {
    return std::filesystem::exists(std::filesystem::symlink_status(home.path() / name));
  }
  // Files in app_dir other than the given ones (leftover temporaries, stray writes).
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(home.path()))
      names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::u16string> BoxTexts() const {
    std::vector<std::u16string> texts;
    for (const auto& box : dialogs.Boxes()) texts.push_back(box.text);
    return texts;
  }

  TempDir home;
  MainSettings form;
  ScriptedFetcher fetcher;
  RecordingDialogs dialogs;
  FakeClock clock;
  FakeEventPump pump{&clock};
  std::vector<std::u16string> statuses;
  std::function<void()> on_pump;
};

}  // namespace threadminder::testing
