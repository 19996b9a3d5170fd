#pragma once

#include <string_view>

// The page's files, built into the program (generated from the site folder).
namespace netdisk::page {

struct Asset {
  std::string_view type;  // the Content-Type
  std::string_view body;
};

/// The file at `path` ("/", "/app.css", "/js/list.js"); null when there is none.
const Asset* findAsset(std::string_view path);

}  // namespace netdisk::page
