#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "listing/listed_file.h"
#include "listing/path_index.h"

namespace netdisk {

/// The rows of a search (or of a run read back from its record), in the order listed, and the
/// user's selection. Its builder appends; batches read it and never write it back.
class Listing {
 public:
  Listing() = default;
  /// No rows yet; `keyword` (GBK) is the search that lists them, empty when they come otherwise.
  explicit Listing(Text keyword) : m_keyword(std::move(keyword)) {}

  const std::vector<ListedFile>& rows() const { return m_rows; }
  const ListedFile& row(std::size_t index) const { return m_rows[index]; }
  std::size_t size() const { return m_rows.size(); }
  bool empty() const { return m_rows.empty(); }
  const Text& keyword() const { return m_keyword; }

  /// Appends a row unless its path is listed already; true when appended. The row's path
  /// problem is found here: `exact` false when its texts lost a character on the way to GBK.
  /// One fs_id at two paths marks both rows.
  bool append(ListedFile row, bool exact = true);
  /// The index of the row with this path, or npos.
  std::size_t find(std::string_view path) const;
  /// The search that made it ended before the service's last result (stopped, failed, or
  /// bounded by its page count): there may be more matching files than it lists.
  void markIncomplete() { m_incomplete = true; }
  bool incomplete() const { return m_incomplete; }
  /// The user's selection of a row.
  void select(std::size_t index, bool selected) { m_rows[index].selected = selected; }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  std::vector<ListedFile> m_rows;
  PathIndex m_index;                                     // path -> row
  std::unordered_map<std::uint64_t, std::size_t> m_ids;  // fs_id -> row
  Text m_keyword;
  bool m_incomplete = false;
};

}  // namespace netdisk
