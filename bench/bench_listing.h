#pragma once

#include <string>

#include "listing/listing.h"
#include "text/codepage.h"

namespace netdisk {

/// The listing of a search for 文档 over `rows` files, 1 000 to a folder, each changed at a time
/// of its own (an hour apart).
inline Listing listingOf(int rows) {
  Listing listing(codepage::utf8ToGbk("文档"));
  for (int i = 0; i < rows; ++i) {
    ListedFile row;
    row.path = codepage::utf8ToGbk("/批量/folder_" + std::to_string(i / 1000) + "/file_" +
                                   std::to_string(i) + " 文档.txt");
    row.name = row.path.substr(row.path.rfind('/') + 1);
    row.meta.mtime = 1700000000 + static_cast<std::int64_t>(i) * 3600;
    listing.append(std::move(row));
  }
  return listing;
}

}  // namespace netdisk
