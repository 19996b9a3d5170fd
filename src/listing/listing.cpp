#include "listing/listing.h"

namespace netdisk {

void Listing::reset(const Text& keyword) {
  m_rows.clear();
  m_index.clear();
  m_keyword = keyword;
}

bool Listing::append(ListedFile row) {
  if (!m_index.emplace(row.path, m_rows.size()).second) return false;
  m_rows.push_back(std::move(row));
  return true;
}

void Listing::renamed(std::size_t index, const Text& newName) {
  ListedFile& target = m_rows[index];
  const Text oldPath = target.path;
  const Text newPath = oldPath.substr(0, oldPath.rfind('/') + 1) + newName;
  if (newPath == oldPath) return;
  m_index.erase(oldPath);
  target.name = newName;
  target.path = newPath;
  m_index[newPath] = index;
  if (!target.isDir) return;
  const Text oldPrefix = oldPath + "/";
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    Text& path = m_rows[i].path;
    if (!path.starts_with(oldPrefix)) continue;
    m_index.erase(path);
    path = newPath + path.substr(oldPath.size());
    m_index[path] = i;
  }
}

std::size_t Listing::find(std::string_view path) const {
  const auto it = m_index.find(path);
  return it == m_index.end() ? npos : it->second;
}

}  // namespace netdisk
