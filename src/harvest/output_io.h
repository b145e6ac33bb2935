#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/run_condition.h"
#include "text/same_text.h"

namespace threadminder {

// An open output file; closed when it goes out of scope. Every write is one system call over
// the whole byte range, so an output step never leaves half a text behind on success.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Opens for writing, creating the file; `append` puts every write at the end. Reads the size
  // (KnownSize).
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
  // Open on `path` (as it was named when opened).
  bool IsOpenOn(std::u16string_view path) const { return fd_ >= 0 && SameText(path_, path); }
  // Whether the open file still has a name (it was not deleted or replaced since); reads the
  // size as Size() does.
  bool StillLinked() const;
  // The size as Open, the last Size() or StillLinked() found it, moved on by the writes and cuts
  // made through this object since; nullopt when closed.
  std::optional<std::uint64_t> KnownSize() const { return known_size_; }

 private:
  int fd_ = -1;
  std::u16string path_;
  mutable std::optional<std::uint64_t> known_size_;
};

// The output file a run is writing, held open from one message to the next. A copy starts
// closed: the file belongs to one run state.
class KeptOutputFile {
 public:
  KeptOutputFile() = default;
  KeptOutputFile(const KeptOutputFile&) {}
  KeptOutputFile& operator=(const KeptOutputFile& other) {
    if (this != &other) {
      file_.Close();
      linked_msg_no_ = -1;
    }
    return *this;
  }
  OutputFile& file() { return file_; }
  const OutputFile& file() const { return file_; }
  // StillLinked, asked of the file once per message: the answer holds for the rest of it.
  bool StillLinkedFor(long long msg_no) const {
    if (linked_msg_no_ == msg_no && linked_fd_open_) return true;
    linked_fd_open_ = file_.StillLinked();
    linked_msg_no_ = msg_no;
    return linked_fd_open_;
  }

 private:
  OutputFile file_;
  mutable long long linked_msg_no_ = -1;
  mutable bool linked_fd_open_ = false;
};

// One write of `bytes` at the end of the file, creating it; a write that fails (a full disk)
// is cut off again, so the file holds all of `bytes` or none.
RunCondition AppendBytes(std::u16string_view path, std::string_view bytes);
// A missing folder on the way is PathNotFound, anything else Failed; both carry the system's text
// and the file's path.
RunCondition ConditionFromErrno(int error_number, std::u16string_view path);
// Opens an existing file and fsyncs it.
RunCondition SyncFile(std::u16string_view path);
// Brings the files to the disk, best effort: a few are fsynced one by one; for more, each file
// system that holds their folders is synced once (syncfs), which costs the same for 20 files as
// for 20,000.
void SyncFiles(const std::vector<std::u16string>& paths);

// The last `count` bytes of an ordinary file (fewer when it is shorter); nullopt when it cannot
// be read.
std::optional<std::string> ReadFileTail(std::u16string_view path, std::uint64_t count);

bool PathExists(std::u16string_view path);
bool IsOrdinaryFile(std::u16string_view path);
// Size of an existing ordinary file.
std::optional<std::uint64_t> OrdinaryFileSize(std::u16string_view path);

}  // namespace threadminder
