#pragma once

#include <string>
#include <string_view>

namespace threadminder {

// Synced: the data and the rename reach the disk before the call returns (record.dat,
// tmind.ini). Unsynced: whole old or whole new after a crash of the program, not after a power
// loss (the run journal, replaced after every message).
enum class Durability { Synced, Unsynced };

// Writes a temporary beside the file (NAME.tmp-PID-N, a name no other writer uses), flushes,
// fsyncs and renames it over NAME, so a crash leaves the old or the new file whole. False
// (with `error` set to the system's text) on failure.
bool WriteFileAtomically(std::u16string_view path, std::string_view bytes,
                         std::u16string* error = nullptr,
                         Durability durability = Durability::Synced);
// The whole file; false when it cannot be read.
bool ReadWholeFile(std::u16string_view path, std::string& bytes);

// Removes the temporaries that WriteFileAtomically left in `folder` when its process died
// before the rename; temporaries of processes still running are kept.
void RemoveStaleTemporaries(std::u16string_view folder);

}  // namespace threadminder
