#pragma once

#include <string>
#include <string_view>

namespace netdisk::sim {

/// UTF-8 text as code points; a byte that is not valid UTF-8 becomes 0xDC00 + byte.
std::u32string decodeUtf8Lenient(std::string_view text);

/// Lower-cased code points for case-insensitive matching (full Unicode simple case mapping).
std::u32string foldCase(std::string_view utf8);

/// True when the text is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

}  // namespace netdisk::sim
