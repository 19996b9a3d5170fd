/*
 * Finds which code units of a new name are not kept from the old one. It trims the shared start
 * and end, then fills a longest-common-subsequence table for the middle and walks it to mark the
 * new units that stay. The unmarked runs become parts, placed by their position in newName.
 * Surrogate pairs are kept whole at both steps.
 */
#include "listing/changed_parts.h"

#include <algorithm>
#include <cstdint>

namespace netdisk {
namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

}  // namespace

std::vector<ChangedPart> changedParts(std::u16string_view name, std::u16string_view newName) {
  if (name == newName) return {};
  // What lies between the common start and the common end changed (a whole character at each
  // edge); inside it, what the two share stays.
  std::size_t start = 0;
  const std::size_t shorter = std::min(name.size(), newName.size());
  while (start < shorter && name[start] == newName[start]) ++start;
  std::size_t end = 0;
  // The end count stops at shorter - start, so start and end never overlap: "aa" to "aaa" gives
  // start 2, end 0, was empty, now "a".
  while (end < shorter - start && name[name.size() - 1 - end] == newName[newName.size() - 1 - end])
    ++end;
  if (start > 0 && isHighSurrogate(newName[start - 1])) --start;
  if (end > 0 && isLowSurrogate(newName[newName.size() - end])) --end;
  const std::u16string_view was = name.substr(start, name.size() - start - end);
  const std::u16string_view now = newName.substr(start, newName.size() - start - end);
  const std::size_t n = was.size(), m = now.size();
  // With one side empty nothing can stay; a deletion gives a zero-length part at its place ("abc"
  // to "ac" gives {1, 0}). The bound keeps counts at most 256, within uint16.
  if (n == 0 || m == 0 || n * m > 64 * 1024) return {{int(start), int(m)}};
  // kept[i][j]: the longest common subsequence of was[i..] and now[j..].
  std::vector<std::uint16_t> kept((n + 1) * (m + 1), 0);
  const auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& {
    return kept[i * (m + 1) + j];
  };
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      at(i, j) = was[i] == now[j] ? std::uint16_t(at(i + 1, j + 1) + 1)
                                  : std::max(at(i + 1, j), at(i, j + 1));
  std::vector<bool> stays(m, false);
  // Equal units stay; otherwise the walk steps the way that keeps the longer subsequence, dropping
  // from was on a tie.
  for (std::size_t i = 0, j = 0; i < n && j < m;) {
    if (was[i] == now[j]) {
      stays[j] = true;
      ++i, ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
  // Half a character never stays alone.
  for (std::size_t j = 0; j + 1 < m; ++j)
    if (isHighSurrogate(now[j]) && stays[j] != stays[j + 1]) stays[j] = stays[j + 1] = false;
  std::vector<ChangedPart> parts;
  for (std::size_t j = 0; j < m;) {
    if (stays[j]) {
      ++j;
      continue;
    }
    std::size_t k = j;
    while (k < m && !stays[k]) ++k;
    // Adding start makes each part index newName as a whole.
    parts.push_back({int(start + j), int(k - j)});
    j = k;
  }
  return parts;
}

}  // namespace netdisk
