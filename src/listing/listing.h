#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "listing/listed_file.h"

namespace netdisk {

/// The rows of the last search, owned by the core; front ends read them.
class Listing {
 public:
  const std::vector<ListedFile>& rows() const { return m_rows; }
  ListedFile& row(std::size_t index) { return m_rows[index]; }
  const ListedFile& row(std::size_t index) const { return m_rows[index]; }
  std::size_t size() const { return m_rows.size(); }
  bool empty() const { return m_rows.empty(); }

  /// The keyword whose search listed the rows (GBK); empty when they came otherwise.
  const Text& keyword() const { return m_keyword; }

  /// No rows; the keyword of the search that fills it next.
  void reset(const Text& keyword);
  /// Appends a row unless its path is listed already; true when appended.
  bool append(ListedFile row);
  /// A row renamed in the account: its name and path become the new ones, and so do the paths
  /// of the rows inside it when it is a folder.
  void renamed(std::size_t index, const Text& newName);
  /// The index of the row with this path, or npos.
  std::size_t find(std::string_view path) const;

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  std::vector<ListedFile> m_rows;
  // Looks paths up by string_view without making a Text of them.
  struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const noexcept {
      return std::hash<std::string_view>()(path);
    }
  };
  std::unordered_map<Text, std::size_t, PathHash, std::equal_to<>> m_index;  // path -> row
  Text m_keyword;
};

}  // namespace netdisk
