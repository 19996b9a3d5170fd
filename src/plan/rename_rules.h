#pragma once

#include <string_view>

#include "plan/requests.h"
#include "text/text.h"

// The three described rename rules: a file name and the inputs give the new name. Pure
// functions, steps of a rule chain.
namespace netdisk {

struct NewName {
  Text name;
  bool excluded = false;  // insert mode: the name holds the exclusion text; it keeps its name
};

/// Where a name's extension begins: its last dot, when that dot is neither its first nor its
/// last character (a GBK trail byte is never 0x2E, so the dot is a whole character); npos when
/// it has none.
std::size_t extensionDot(std::string_view name);

/// Where `search` first stands in `name` at or after byte `from`, stepping by characters as code
/// page 936 reads them (0x80 alone is the euro sign; a two-byte character is compared whole),
/// A-Z as a-z when `ignoreCase`; npos when nowhere.
std::size_t findInName(std::string_view name, std::string_view search, std::size_t from = 0,
                       bool ignoreCase = true);
/// Whether two names are the same, A-Z as a-z (a two-byte character compared whole), as the
/// service compares names.
bool sameName(std::string_view a, std::string_view b);
/// Every occurrence of `search` (ASCII case ignored unless `ignoreCase` is false) replaced by
/// `replacement`.
Text replaceRule(std::string_view name, std::string_view search, std::string_view replacement,
                 bool ignoreCase = true);
/// The prefix in front; the suffix in front of the extension (the text from the last dot, when
/// that dot is neither the first nor the last character), else behind the whole name.
Text affixRule(std::string_view name, std::string_view prefix, std::string_view suffix);
/// The insert text before or after every occurrence of `search` (ASCII case ignored), each
/// occurrence kept as the name has it; a name that holds `exclusion` (exact case) is excluded.
NewName insertRule(std::string_view name, std::string_view search, std::string_view insertText,
                   std::string_view exclusion, InsertPosition position);

}  // namespace netdisk
