#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "text/text.h"

namespace netdisk::bench {

/// A search answer as the service writes it, with the GBK names and paths it carries.
struct SearchAnswer {
  std::string json;  // UTF-8 bytes; non-ASCII as \uXXXX, slashes as \/
  std::vector<Text> names;
  std::vector<Text> paths;
};

/// An answer listing `files` files in the service's member order.
SearchAnswer makeSearchAnswer(int files);

/// At least `bytes` bytes of JSON records with Chinese text as raw UTF-8 and JSON's escaped
/// slashes, as the service's pages and answers mix them.
std::string makeMixedUtf8Json(size_t bytes);

}  // namespace netdisk::bench
