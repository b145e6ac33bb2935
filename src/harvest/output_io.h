#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "harvest/run_state.h"

namespace threadminder {

// An open output file; closed when it goes out of scope. Every write is one system call over
// the whole byte range, so an output step never leaves half a text behind on success.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Opens for writing, creating the file; `append` puts every write at the end.
  RunCondition Open(std::u16string_view path, bool append);
  // The size now; nullopt when it cannot be read.
  std::optional<std::uint64_t> Size() const;
  // At the end (append mode) or at `offset`.
  RunCondition Write(std::string_view bytes, std::optional<std::uint64_t> offset = std::nullopt);
  // Cuts the file back to `size` after a failed write; best effort, the write's error is what
  // the user hears about.
  void Truncate(std::uint64_t size);
  // Makes what was written durable.
  RunCondition Sync();
  RunCondition Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::u16string path_;
};

// One write of `bytes` at the end of the file, creating it; a write that fails (a full disk)
// is cut off again, so the file holds all of `bytes` or none.
RunCondition AppendBytes(std::u16string_view path, std::string_view bytes);
// A missing folder on the way is PathNotFound, anything else Failed; both carry the system's text
// and the file's path.
RunCondition ConditionFromErrno(int error_number, std::u16string_view path);
// Opens an existing file and fsyncs it.
RunCondition SyncFile(std::u16string_view path);

// The last `count` bytes of an ordinary file (fewer when it is shorter); nullopt when it cannot
// be read.
std::optional<std::string> ReadFileTail(std::u16string_view path, std::uint64_t count);

bool PathExists(std::u16string_view path);
bool IsOrdinaryFile(std::u16string_view path);
// Size of an existing ordinary file.
std::optional<std::uint64_t> OrdinaryFileSize(std::u16string_view path);

}  // namespace threadminder
