#pragma once

#include <string_view>
#include <vector>

#include "text/regex_matcher.h"
#include "text/text.h"

namespace netdisk {

/// One file of a search answer, as the result list shows it (GBK).
struct FoundFile {
  Text name;
  Text path;
};

/// The pattern run over every decoded search answer: group 1 the path, group 2 the name.
inline constexpr std::string_view kSearchPattern = R"re(path":"(.+?)","server_filename":"(.+?)")re";
static_assert(kSearchPattern.size() == 39);

/// The files one search answer lists, in answer order: the body is decoded, matched with
/// `matcher` (the run's matcher, options not given) and each match's fields decoded.
std::vector<FoundFile> readSearchPage(RegexMatcher& matcher, std::string_view answerBody);

/// A path as the decoded answer writes it (escaped slashes arrive as two backslashes) to the
/// account's path.
Text decodeListedPath(std::string_view rawPath);
/// A name as the decoded answer writes it to the account's name.
Text decodeListedName(std::string_view rawName);

/// The page count of the pages box: an optional minus sign and the leading decimal digits,
/// 0 when there are none; clamped to the range of int.
int pageCountOf(std::string_view text);

}  // namespace netdisk
