#pragma once

#include <string_view>

namespace netdisk {

/// Why the service would refuse a file name, if it would.
enum class NameProblem {
  None,
  Empty,
  Forbidden,     // one of \ / : * ? " < > |, a control character, or "?" for a character GBK lacks
  TooLong,       // over 255 bytes of UTF-8
  OuterSpace,    // white space at its start or end (as the service counts it, U+3000 too)
  OuterDot,      // a dot at its start or end
  PatternLimit,  // a regular expression hit the engine's limits on the name: no new name
  // A date token names a time the service did not give for the row: no new name.
  NoMtime,
  NoCtime,
  NoLocalMtime,
  NoLocalCtime,
  // Why a move's or copy's destination folder cannot be used.
  DestNotAbsolute,  // it is not an absolute path, or holds an empty, "." or ".." segment
  DestBadName,      // a folder name in it is one the service refuses
  DestIntoItself,   // a folder into itself or into a folder it holds
  DestNoMatch,      // it takes a pattern's groups and the pattern does not match the name
  DestMoving,       // it lies in a folder the same batch moves
};

/// Checks a new name (GBK).
NameProblem nameProblem(std::string_view gbkName);

}  // namespace netdisk
