/*
 * Keeps one entry's 25 strings in a single char16_t array: 25 uint32 field ends of two units each,
 * then all field text back to back. Field(i) reads ends i-1 and i and returns a view into that
 * array, so a view is valid only until the entry is reassigned or destroyed. Both building
 * constructors fill the array and hash url1, url2, out_file and outfile for topic_hash. Copies
 * duplicate the array and moves take it over.
 */
#include "history/packed_history_entry.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "history/history_store.h"

namespace threadminder {
namespace {

// 25 ends at two units each make 50 units; the static_assert checks that this is exactly the size
// of Ends.
constexpr std::size_t kEndUnits = 2 * PackedHistoryEntry::kFields;
static_assert(sizeof(PackedHistoryEntry::Ends) == kEndUnits * sizeof(char16_t));

std::uint64_t Mix(std::uint64_t seed, std::u16string_view field) {
  // The seed is shifted into each step, so the result depends on the order in which fields are
  // mixed.
  const std::uint64_t h = std::hash<std::u16string_view>()(field);
  return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

std::uint64_t HistoryTopicHash(std::u16string_view url1, std::u16string_view url2,
                               std::u16string_view out_file, std::u16string_view outfile) {
  return Mix(Mix(Mix(Mix(0, url1), url2), out_file), outfile);
}

PackedHistoryEntry::PackedHistoryEntry(const HistoryEntry& entry) {
  Ends ends{};
  // Ends are running totals: fields "a", "" and "bc" give ends 1, 1 and 3.
  std::uint32_t end = 0;
  for (int i = 0; i < kFields; ++i) {
    end += static_cast<std::uint32_t>(HistoryField(entry, i).size());
    ends[static_cast<std::size_t>(i)] = end;
  }
  // When every field is empty no array is made, and Field returns empty views through its null
  // check.
  if (end > 0) {
    // The array is left uninitialized because the ends and every field are written into it below.
    block_ = std::make_unique_for_overwrite<char16_t[]>(kEndUnits + end);
    std::memcpy(block_.get(), ends.data(), sizeof ends);
    char16_t* at = block_.get() + kEndUnits;
    for (int i = 0; i < kFields; ++i) {
      const std::u16string& field = HistoryField(entry, i);
      if (!field.empty()) at = std::copy(field.begin(), field.end(), at);
    }
  }
  // Hashes the same text that Pack reads back through Field, so both constructors agree.
  topic_hash_ = HistoryTopicHash(entry.url1, entry.url2, entry.out_file, entry.outfile);
}

PackedHistoryEntry::PackedHistoryEntry(std::u16string_view text, const Ends& ends) {
  // ends must be running totals whose last value equals text.size(); this is not checked.
  Pack(text, ends);
}

PackedHistoryEntry::PackedHistoryEntry(const PackedHistoryEntry& other)
    : topic_hash_(other.topic_hash_) {
  if (other.block_) {
    const std::size_t units = other.Units();
    block_ = std::make_unique_for_overwrite<char16_t[]>(units);
    std::memcpy(block_.get(), other.block_.get(), units * sizeof(char16_t));
  }
}

PackedHistoryEntry& PackedHistoryEntry::operator=(const PackedHistoryEntry& other) {
  // Copying into a temporary first leaves *this unchanged if the allocation throws.
  if (this != &other) *this = PackedHistoryEntry(other);
  return *this;
}

void PackedHistoryEntry::Pack(std::u16string_view text, const Ends& ends) {
  // Reset first, so that with empty text the Field calls below see no array and the hash matches
  // that of an all-empty entry from the other constructor.
  block_.reset();
  if (!text.empty()) {
    block_ = std::make_unique_for_overwrite<char16_t[]>(kEndUnits + text.size());
    std::memcpy(block_.get(), ends.data(), sizeof ends);
    std::memcpy(block_.get() + kEndUnits, text.data(), text.size() * sizeof(char16_t));
  }
  topic_hash_ = HistoryTopicHash(Field(kHistoryUrl1), Field(kHistoryUrl2), Field(kHistoryOutFile),
                                 Field(kHistoryOutfile));
}

std::uint32_t PackedHistoryEntry::End(int index) const {
  std::uint32_t end;
  // memcpy reads a uint32 out of char16_t storage without breaking aliasing or alignment rules.
  std::memcpy(&end, block_.get() + 2 * index, sizeof end);
  return end;
}

std::size_t PackedHistoryEntry::Units() const { return kEndUnits + TextSize(); }

std::u16string_view PackedHistoryEntry::Field(int index) const {
  if (!block_) return {};
  // With ends 1, 1 and 3, Field(2) starts at 1 and has length 2.
  const std::uint32_t begin = index == 0 ? 0 : End(index - 1);
  return {block_.get() + kEndUnits + begin, End(index) - begin};
}

void PackedHistoryEntry::PrefetchEnds() const {
  if (block_) {
    // The ends take 100 bytes; the second hint, 64 bytes on, reaches the part past the first 64.
    __builtin_prefetch(block_.get());
    __builtin_prefetch(block_.get() + 32);
  }
}

void PackedHistoryEntry::PrefetchField(int index) const {
  // Field reads the ends to find the text, so this is cheap only once PrefetchEnds has brought
  // them in.
  if (block_) __builtin_prefetch(Field(index).data());
}

void PackedHistoryEntry::Unpack(HistoryEntry& into) const {
  for (int i = 0; i < kFields; ++i) HistoryField(into, i).assign(Field(i));
}

}  // namespace threadminder
