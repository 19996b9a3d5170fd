#pragma once

#include <string_view>

#include "text/text.h"

namespace netdisk {

/// An answer body to GBK: three-byte sequences decoded, "/" to "\", every other byte copied.
Text decodeUtf8(std::string_view answer);

}  // namespace netdisk
