#pragma once

#include <cstddef>
#include <string>

namespace netdisk {

/// Why a chain of rules cannot be used.
enum class RuleFault {
  CounterPart,     // a counter's part is not key=whole number (`detail`: the part)
  CounterKey,      // a counter's key is none of start, increment, padding, reset (`detail`)
  CounterReset,    // a counter's reset is not "folder" (`detail`: what it is)
  CounterPadding,  // a counter's padding is outside 0..30
  CounterRange,    // a counter's numbers for `at` rows do not fit in 64 bits (`detail`: it)
  Pattern,         // a regex does not compile (`at`: character, `detail`: the engine's words)
  GroupNumber,     // a template names group $`at`; the pattern has `groups`
  GroupName,       // a template names group ${`detail`}; the pattern has none of that name
  DateField,       // a date token names no time the service gives (`detail`: the name)
  DateFormat,      // a date token's format holds an unknown "%" (`detail`: it)
  DestCounter,     // a destination folder holds a counter (folders are not numbered)
};

/// The first rule of a chain that cannot be used, and why. `detail` is UTF-8.
struct RuleError {
  std::size_t rule = 0;
  RuleFault fault = RuleFault::Pattern;
  std::string detail;
  std::size_t at = 0;
  std::size_t groups = 0;
  int code = 0;         // Pattern: the engine's number for the fault
  bool inDest = false;  // the fault is the destination folder's, not a rule's
};

/// In English, for the command line: "rule 2: the template names group $2, the pattern has 1".
std::string ruleErrorText(const RuleError& error);
/// In Chinese (UTF-8), for the window and the plan's summary: "第 2 条规则：……".
std::string ruleErrorWords(const RuleError& error);

}  // namespace netdisk
