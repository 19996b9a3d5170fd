#pragma once

#include <string>
#include <string_view>

namespace netdisk {

/// A UTF-8 text as a JSON string, quotes included: quotes, backslashes and control characters
/// escaped, everything else as it is.
std::string jsonString(std::string_view utf8);

}  // namespace netdisk
