#pragma once

#include <string_view>

namespace netdisk {

/// Why the service would refuse a file name, if it would.
enum class NameProblem {
  None,
  Empty,
  Forbidden,   // one of \ / : * ? " < > |, a control character, or "?" for a character GBK lacks
  TooLong,     // over 255 bytes of UTF-8
  OuterSpace,  // a space at its start or end
  OuterDot,    // a dot at its start or end
};

/// Checks a new name (GBK).
NameProblem nameProblem(std::string_view gbkName);

}  // namespace netdisk
