#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace netdisk {

/// Rows by their path: an open-addressed table of (hash, row) that holds no copy of the paths
/// (the rows do) and that a lookup which finds nothing answers from the table alone.
class PathIndex {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  /// The row whose path (as `pathOf(row)` gives it) is `path`, or npos.
  template <typename PathOf>
  std::size_t find(std::string_view path, const PathOf& pathOf) const {
    if (m_slots.empty()) return npos;
    const std::uint32_t hash = hashOf(path);
    for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
      const Slot& slot = m_slots[at];
      if (slot.row == 0) return npos;
      if (slot.hash == hash && pathOf(slot.row - 1) == path) return slot.row - 1;
    }
  }
  /// Adds `row` under `path`; the caller has made sure the path is not in yet.
  void insert(std::string_view path, std::size_t row);

 private:
  // Eight bytes, so that the table of a large listing stays in the cache. The hash's low bits
  // place a slot; all of them are compared before a path is.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t row = 0;  // row + 1; 0 is a free slot
  };
  static std::uint32_t hashOf(std::string_view path);
  std::size_t mask() const { return m_slots.size() - 1; }
  void grow();

  std::vector<Slot> m_slots;
  std::size_t m_used = 0;
};

}  // namespace netdisk
