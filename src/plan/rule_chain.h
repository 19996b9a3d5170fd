#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plan/counter.h"
#include "plan/requests.h"
#include "plan/rule_error.h"
#include "text/text.h"

// A rename's chain of rules made ready once (patterns compiled, counters read) and applied to
// each row's name in turn.
namespace netdisk {

struct ChainResult {
  ChainResult(Text newName = {}, bool wasExcluded = false, bool limitHit = false,
              std::optional<DateField> noDate = std::nullopt)
      : name(std::move(newName)),
        excluded(wasExcluded),
        patternLimit(limitHit),
        missingDate(noDate) {}

  Text name;
  bool excluded = false;  // an insert rule left the name alone for its exclusion text
  /// A regex rule hit the engine's limits on this name: the name is not the rule's.
  bool patternLimit = false;
  /// A date token's time the service did not give for this row: the name is not the rule's.
  std::optional<DateField> missingDate;
};

class RuleChain {
 public:
  ~RuleChain();
  RuleChain(RuleChain&&) noexcept;
  RuleChain& operator=(RuleChain&&) noexcept;

  /// The chain of these rules; none, with `error`, when a rule cannot be used (a pattern that
  /// does not compile, a template that names a group the pattern lacks, a counter written
  /// wrong).
  static std::optional<RuleChain> make(const std::vector<Rule>& rules, RuleError& error);

  /// The name the chain gives a row: its listed name, path and times, and its places among the
  /// rows the chain renames (the counters' indexes).
  ChainResult apply(const TokenRow& row) const;
  /// Whether a rule puts a counter into names.
  bool counts() const;
  /// Whether a rule puts a counter into names that starts again in each folder.
  bool countsPerFolder() const;
  /// Whether every counter's numbers for `rows` counted rows can be written; false with
  /// `error` (the rule, and the counter) when one cannot.
  bool countersFit(std::size_t rows, RuleError& error) const;

 private:
  struct Step;
  RuleChain();
  std::vector<std::unique_ptr<Step>> m_steps;
};

}  // namespace netdisk
