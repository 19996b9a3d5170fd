#pragma once

#include <cstdint>

#include "text/text.h"
#include "web/file_meta.h"

namespace netdisk {

/// Why a listed row could name another file than the one shown; such a row is never sent.
enum class PathProblem : std::uint8_t {
  None,
  LostCharacter,  // a character of its name or path has no GBK form (or the answer held a NUL)
  NotItsName,     // its name is not the last segment of its path
  NotCanonical,   // its path is not absolute, or holds an empty, "." or ".." segment
  SharedId,       // its fs_id is listed at another path too
};

/// One row of the listing: a file or folder as the search (or a record) listed it, and whether
/// the user selected it.
struct ListedFile {
  Text name;  // GBK, as listed
  Text path;
  std::uint64_t fsId = 0;  // 0: not known
  bool isDir = false;
  bool selected = true;
  PathProblem problem = PathProblem::None;
  /// The path as the service sent it (UTF-8) when GBK could not hold it whole; empty otherwise.
  /// Shown and recorded, never sent.
  std::string sentPath;
  /// Sizes, times and md5 as the service gave them.
  FileMeta meta;
};

/// The problem of a name and path as listed, leaving out SharedId (that needs the listing).
PathProblem pathProblemOf(std::string_view name, std::string_view path, bool exact);

}  // namespace netdisk
