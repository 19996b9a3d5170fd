#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/rule_error.h"
#include "text/text.h"

// The counter that may stand in any text a rule puts into a name: ${start=S,increment=I,
// padding=P}, each part optional (${} counts 1, 2, 3, ...).
namespace netdisk {

struct Counter {
  long long start = 1;
  long long increment = 1;
  int padding = 0;  // at least this many digits, zeros in front

  /// The number of the row counted `index`-th (from 0), as text (the counter fits that far).
  Text at(std::size_t index) const;
  /// Whether the numbers of `rows` counted rows are all whole numbers of 64 bits.
  bool fits(std::size_t rows) const;
};

/// A rule's text cut at its counters: literals[0], counters[0], literals[1], ...
struct CountedText {
  std::vector<Text> literals{Text()};
  std::vector<Counter> counters;

  bool counts() const { return !counters.empty(); }
  /// The text for the row counted `index`-th, appended to `out`.
  void expand(std::size_t index, Text& out) const;
  /// The text when it holds no counter.
  const Text& plain() const { return literals.front(); }
};

/// Cuts a GBK text at its counters. "$$" is a "$"; a "${...}" that is no counter (a group name
/// of a regex template) stays as written, and with `keepDollars` so does "$$" (a regex template
/// reads them). None and `error` (its fault and detail) when a counter is written wrong.
std::optional<CountedText> parseCounters(std::string_view text, bool keepDollars, RuleError& error);

}  // namespace netdisk
