/*
 * Fills the open-addressed table that PathIndex::find reads. insert probes linearly from the
 * hash's low bits to the first free slot, and it first calls grow when one more entry would pass
 * half full. grow doubles the table, starting at 16 slots, so the size stays the power of two that
 * mask needs.
 */
#include "listing/path_index.h"

#include <functional>

namespace netdisk {

std::uint32_t PathIndex::hashOf(std::string_view path) {
  const std::uint64_t hash = std::hash<std::string_view>()(path);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

void PathIndex::insert(std::string_view path, std::size_t row) {
  // At most half full, so that a lookup that finds nothing stops soon.
  if (2 * (m_used + 1) > m_slots.size()) grow();
  const std::uint32_t hash = hashOf(path);
  std::size_t at = hash & mask();
  while (m_slots[at].row != 0) at = (at + 1) & mask();
  // Storing row + 1 keeps 0 free to mark an empty slot, so row 0 is stored as 1.
  m_slots[at] = {hash, static_cast<std::uint32_t>(row + 1)};
  ++m_used;
}

void PathIndex::grow() {
  std::vector<Slot> old(m_slots.empty() ? 16 : 2 * m_slots.size());
  old.swap(m_slots);
  for (const Slot& slot : old) {
    if (slot.row == 0) continue;
    std::size_t at = slot.hash & mask();
    while (m_slots[at].row != 0) at = (at + 1) & mask();
    m_slots[at] = slot;
  }
}

}  // namespace netdisk
