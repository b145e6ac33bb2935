#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace threadminder {

struct HistoryEntry;

// One history entry as the store keeps it: the 25 fields back to back in one allocation, so a
// long history takes about the room of its text and a scan reads memory in order.
class PackedHistoryEntry {
 public:
  static constexpr int kFields = 25;
  using Ends = std::array<std::uint32_t, kFields>;

  PackedHistoryEntry() = default;
  explicit PackedHistoryEntry(const HistoryEntry& entry);
  // The fields of `text` cut at `ends` (each field's end, in order).
  PackedHistoryEntry(std::u16string_view text, const Ends& ends);
  PackedHistoryEntry(const PackedHistoryEntry& other);
  PackedHistoryEntry& operator=(const PackedHistoryEntry& other);
  PackedHistoryEntry(PackedHistoryEntry&&) noexcept = default;
  PackedHistoryEntry& operator=(PackedHistoryEntry&&) noexcept = default;

  std::u16string_view Field(int index) const;
  // Asks for the memory a later Field(index) reads: the ends first, the field's text once the
  // ends are there. For scans over entries far larger than the caches.
  void PrefetchEnds() const;
  void PrefetchField(int index) const;
  std::size_t TextSize() const { return block_ ? End(kFields - 1) : 0; }
  void Unpack(HistoryEntry& into) const;  // assigns in place: the strings keep their buffers
  // Hash of url1, url2, out_file and outfile: what identifies a topic and output.
  std::uint64_t topic_hash() const { return topic_hash_; }

 private:
  void Pack(std::u16string_view text, const Ends& ends);
  std::uint32_t End(int index) const;
  std::size_t Units() const;

  // The ends, two units each, then the text; null when every field is empty.
  std::unique_ptr<char16_t[]> block_;
  std::uint64_t topic_hash_ = 0;
};

// The hash topic_hash() holds, for the four fields given apart.
std::uint64_t HistoryTopicHash(std::u16string_view url1, std::u16string_view url2,
                               std::u16string_view out_file, std::u16string_view outfile);

}  // namespace threadminder
