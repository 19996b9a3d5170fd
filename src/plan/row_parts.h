#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

// Work on each row of a long listing, cut in parts done side by side.
namespace netdisk {

/// How many parts `rows` rows are cut in: one for a short listing (a thread costs more than it
/// saves), else one per core, at most four. Part k is [rows * k / parts, rows * (k + 1) / parts).
inline std::size_t rowPartCount(std::size_t rows) {
  return rows < 20000 ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

/// Calls `work(begin, end)` on each part of [0, rows), each on a thread of its own but the last.
/// `work` must touch nothing another part touches.
template <typename Work>
void inRowParts(std::size_t rows, Work work) {
  const std::size_t parts = rowPartCount(rows);
  std::vector<std::thread> workers;
  for (std::size_t part = 0; part + 1 < parts; ++part)
    workers.emplace_back(
        [&work, rows, parts, part] { work(rows * part / parts, rows * (part + 1) / parts); });
  work(rows * (parts - 1) / parts, rows);
  for (std::thread& worker : workers) worker.join();
}

}  // namespace netdisk
