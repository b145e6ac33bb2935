#pragma once

#include <string>

#include "app/definition_lists.h"

namespace threadminder {

// The run's form: one field per [main] key of tmind.ini (text where the user types text),
// the selected definition entries and the status line.
struct MainSettings {
  std::u16string url1, url2, from, to;
  std::u16string ip, port, timeout, retry;
  std::u16string outfile;
  int proxy = 0;  // 0 system, 1 direct, 2 named
  int error = 1;  // 0 ask on a data error, 1 ignore, 2 retry (hidden)
  bool log = false;
  bool read = false;
  bool maxmsg = true;
  bool topictofilename = true;
  bool devide = false;
  std::u16string devidecnt;
  int devidekind = 0;      // 0 count, 1 date, 2 size
  int devidedatekind = 0;  // 0 day, 1 week, 2 month
  std::u16string devidefilesize;
  bool createtitleindex = false;
  bool nooutblank = false;
  std::u16string bbs_file, out_file;  // as stored; the run uses the selected entries

  BoardListEntry board;
  OutputListEntry output;
  std::u16string status;  // Label_status
};

}  // namespace threadminder
