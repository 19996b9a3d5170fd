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

/// Every occurrence of `search` (ASCII case ignored) replaced by `replacement`.
Text replaceRule(std::string_view name, std::string_view search, std::string_view replacement);
/// The prefix in front; the suffix in front of the extension (the text from the last dot, when
/// that dot is neither the first nor the last character), else behind the whole name.
Text affixRule(std::string_view name, std::string_view prefix, std::string_view suffix);
/// The insert text before or after every occurrence of `search` (ASCII case ignored), each
/// occurrence kept as the name has it; a name that holds `exclusion` (exact case) is excluded.
NewName insertRule(std::string_view name, std::string_view search, std::string_view insertText,
                   std::string_view exclusion, InsertPosition position);

}  // namespace netdisk
