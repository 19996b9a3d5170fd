#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/requests.h"

// A chain of rules as JSON: the command line's --rules file, and how the journal records a
// rename. A list of rule objects:
//   {"rule":"replace","find":..,"with":..,"ignoreCase":..,"scope":"name|stem|extension"}
//   {"rule":"regex","pattern":..,"to":..,"ignoreCase":..,"scope":..}
//   {"rule":"affix","prefix":..,"suffix":..}
//   {"rule":"insert","text":..,"before"|"after":..,"exclude":..}
//   {"rule":"case","to":"lower|upper|title"}
//   {"rule":"mapping","rows":N}  (recorded only: a table is loaded from its CSV file)
namespace netdisk {

/// The rules of a JSON text (UTF-8; the texts come back in GBK); none and `error` (UTF-8,
/// naming the rule and the member) when it is no list of known rules.
std::optional<std::vector<Rule>> readRules(std::string_view json, std::string& error);

/// The rules as such a JSON list (a mapping as the number of its rows).
std::string rulesJson(const std::vector<Rule>& rules);

}  // namespace netdisk
