#pragma once

#include <string>
#include <string_view>

#include "text/text.h"

namespace netdisk {

/// Percent-encodes with upper-case hex; `keepSafe` keeps - . 0-9 A-Z a-z; `asUtf8` encodes the
/// UTF-8 form.
Text percentEncode(std::string_view text, bool keepSafe = false, bool asUtf8 = false);
/// The UTF-8 bytes of a GBK text.
std::string localToUtf8(std::string_view text);
/// GBK to UTF-8 with every byte escaped; invalid GBK gives the empty text.
Text encodeSearchKey(std::string_view text);

}  // namespace netdisk
