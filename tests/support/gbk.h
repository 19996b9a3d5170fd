#pragma once

#include <string_view>

#include "text/codepage.h"
#include "text/text.h"

namespace netdisk::testing {

/// A UTF-8 literal as the GBK text the commands work with.
inline Text gbk(std::string_view utf8) { return codepage::utf8ToGbk(utf8); }

}  // namespace netdisk::testing
