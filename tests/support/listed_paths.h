#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "listing/listing.h"
#include "text/codepage.h"

namespace netdisk::testing {

/// A row as a test lists it: a UTF-8 path, and what the search would say of it.
struct ListedPath {
  std::string path;
  bool folder = false;
  bool selected = true;
  /// False: GBK lost a character of it (as the search finds when it converts the answer).
  bool exact = true;
  std::uint64_t fsId = 0;
};

/// The listing a search for `keyword` (UTF-8) would make of these rows: each name the last
/// segment of its path, a path GBK cannot hold whole kept as the service sent it.
inline Listing listingOf(const std::vector<ListedPath>& rows, const std::string& keyword = {}) {
  Listing listing(codepage::utf8ToGbk(keyword));
  for (const ListedPath& given : rows) {
    ListedFile row;
    bool exact = true;
    row.path = codepage::utf8ToGbk(given.path, &exact);
    exact = exact && given.exact;
    row.name = row.path.substr(row.path.rfind('/') + 1);
    row.isDir = given.folder;
    row.selected = given.selected;
    row.fsId = given.fsId;
    if (!exact) row.sentPath = given.path;
    listing.append(row, exact);
  }
  return listing;
}

/// The same for plain paths, `folders` among them listed as folders.
inline Listing listingOf(const std::vector<std::string>& paths, const std::string& keyword,
                         const std::set<std::string>& folders = {}) {
  std::vector<ListedPath> rows;
  for (const std::string& path : paths) rows.push_back({path, folders.count(path) > 0});
  return listingOf(rows, keyword);
}

}  // namespace netdisk::testing
