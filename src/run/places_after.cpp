/*
 * Works out where each row of a run is once the run is over, from the operation and each row's
 * fate. RunPlaces reads rows through two callbacks: one returns the row at an index, and one finds
 * the row listed at a folder path. The vector constructor builds both callbacks over the caller's
 * rows and keeps a shared index of folders by path. after() chooses by operation and defers to
 * withinFolders for rows whose place depends on the folders above them. placesAfter runs after
 * over every row.
 */
#include "run/places_after.h"

namespace netdisk {
namespace {

// Gives the part before the last slash, so "/a/b" gives "/a" and "/a" gives "". The empty result
// for a top-level path ends the upward walks at the root.
std::string_view folderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

}  // namespace

Text childOf(std::string_view folder, std::string_view name) {
  // The root becomes empty so that the result is "/name" and not "//name"; an empty folder gives
  // the same.
  Text path(folder == "/" ? std::string_view() : folder);
  path += '/';
  path += name;
  return path;
}

RunPlaces::RunPlaces(Operation operation, RowAt rowAt, FindRow find)
    : m_operation(operation), m_rowAt(std::move(rowAt)), m_find(std::move(find)) {}

RunPlaces::RunPlaces(Operation operation, const std::vector<RowMove>& rows)
    : m_operation(operation),
      m_index(std::make_shared<std::unordered_map<std::string_view, std::size_t>>()) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].isDir) m_index->emplace(rows[i].path, i);
  m_rowAt = [&rows](std::size_t i) { return rows[i]; };
  // The lambda holds a raw pointer to the map, and m_index keeps that map alive for this object
  // and for any copy of it.
  m_find = [index = m_index.get()](std::string_view path) {
    const auto it = index->find(path);
    return it == index->end() ? npos : it->second;
  };
}

std::optional<Text> RunPlaces::withinFolders(std::size_t i) const {
  const RowMove row = m_rowAt(i);
  Text place(row.path);
  // From the innermost folder out, so that the outer segments keep their positions.
  for (std::string_view up = folderOf(row.path); !up.empty(); up = folderOf(up)) {
    const std::size_t at = m_find(up);
    if (at == npos || at == i) continue;
    const RowMove folder = m_rowAt(at);
    if (!folder.isDir || folder.fate == Fate::Stayed) continue;
    if (folder.fate == Fate::Unsettled) return std::nullopt;
    // The innermost moved folder decides the place: row "/a/b/c" under folder "/a" moved to "/x"
    // as "y" becomes "/x/y" + "/b/c".
    if (m_operation == Operation::Move) {
      // What the folder holds went with it; the folders above it no longer matter.
      return childOf(folder.dest, folder.newName) + place.substr(up.size());
    }
    if (m_operation != Operation::Rename) continue;
    // segment is where up's last name starts: for up "/a/b", folderOf gives "/a", segment is 3,
    // and "b" is replaced by the folder's new name.
    const std::size_t segment = folderOf(up).size() + 1;
    place.replace(segment, up.size() - segment, folder.newName);
  }
  return place;
}

bool RunPlaces::foldersSettled(std::size_t i) const {
  const RowMove row = m_rowAt(i);
  for (std::string_view up = folderOf(row.path); !up.empty(); up = folderOf(up)) {
    const std::size_t at = m_find(up);
    if (at == npos || at == i) continue;
    const RowMove folder = m_rowAt(at);
    if (folder.isDir && folder.fate == Fate::Unsettled) return false;
  }
  return true;
}

std::optional<Text> RunPlaces::after(std::size_t i) const {
  const RowMove row = m_rowAt(i);
  if (row.fate == Fate::Unsettled) return std::nullopt;
  switch (m_operation) {
    case Operation::Rename: {
      std::optional<Text> place = withinFolders(i);
      if (place && row.fate == Fate::Done)
        place->replace(place->rfind('/') + 1, Text::npos, row.newName);
      return place;
    }
    case Operation::Move:
      if (row.fate == Fate::Done) return childOf(row.dest, row.newName);
      return withinFolders(i);
    case Operation::Copy:
      return withinFolders(i);
    case Operation::Delete: {
      // A row deleted itself has no place, and neither does one with an unsettled folder above it.
      if (row.fate == Fate::Done || !foldersSettled(i)) return std::nullopt;
      // A folder above it that went took it along.
      for (std::string_view up = folderOf(row.path); !up.empty(); up = folderOf(up)) {
        const std::size_t at = m_find(up);
        if (at == npos || at == i) continue;
        const RowMove folder = m_rowAt(at);
        if (folder.isDir && folder.fate == Fate::Done) return std::nullopt;
      }
      return Text(row.path);
    }
    case Operation::Restore:
      // Only a restored row has a place, its old path; any other stays out of the listing.
      if (row.fate == Fate::Done) return Text(row.path);
      return std::nullopt;
  }
  return std::nullopt;
}

std::vector<std::optional<Text>> placesAfter(Operation operation,
                                             const std::vector<RowMove>& rows) {
  const RunPlaces places(operation, rows);
  std::vector<std::optional<Text>> all(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) all[i] = places.after(i);
  return all;
}

}  // namespace netdisk
