#include "listing/listing.h"

namespace netdisk {

PathProblem pathProblemOf(std::string_view name, std::string_view path, bool exact) {
  // Trail bytes of GBK characters are 0x40 or above, so "/" and "?" are always whole characters.
  if (!exact || path.find('?') != std::string_view::npos) return PathProblem::LostCharacter;
  if (path.empty() || path.front() != '/') return PathProblem::NotCanonical;
  for (std::size_t begin = 1;;) {
    const std::size_t slash = path.find('/', begin);
    const std::string_view segment = path.substr(begin, slash - begin);
    if (segment.empty() || segment == "." || segment == "..") return PathProblem::NotCanonical;
    if (slash == std::string_view::npos)
      return segment == name ? PathProblem::None : PathProblem::NotItsName;
    begin = slash + 1;
  }
}

bool Listing::append(ListedFile row, bool exact) {
  row.problem = pathProblemOf(row.name, row.path, exact);
  if (const std::size_t listed = find(row.path); listed != npos) {
    // The same path again is the same row, unless GBK lost characters that told two names
    // apart: then it is another file, listed too, and neither can be sent safely.
    const bool lost = row.problem == PathProblem::LostCharacter ||
                      m_rows[listed].problem == PathProblem::LostCharacter;
    if (!lost || row.fsId == 0 || row.fsId == m_rows[listed].fsId || m_ids.count(row.fsId) != 0)
      return false;
    row.problem = PathProblem::LostCharacter;
    m_rows[listed].problem = PathProblem::LostCharacter;
    m_ids.emplace(row.fsId, m_rows.size());
    m_rows.push_back(std::move(row));
    return true;
  }
  m_index.insert(row.path, m_rows.size());
  if (row.fsId != 0) {
    const auto [other, added] = m_ids.emplace(row.fsId, m_rows.size());
    if (!added) {
      row.problem = PathProblem::SharedId;
      m_rows[other->second].problem = PathProblem::SharedId;
    }
  }
  m_rows.push_back(std::move(row));
  return true;
}

std::size_t Listing::find(std::string_view path) const {
  return m_index.find(path,
                      [this](std::size_t row) -> std::string_view { return m_rows[row].path; });
}

}  // namespace netdisk
