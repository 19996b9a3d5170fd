#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/rule_error.h"
#include "text/text.h"
#include "web/file_meta.h"

// The tokens that may stand in any text a rule puts into a name: the counter ${start=S,
// increment=I,padding=P,reset=folder} (each part optional: ${} counts 1, 2, 3, ...), a date
// ${date:FIELD:FORMAT}, the row's folder ${parent} and its extension ${ext}.
namespace netdisk {

class CompiledPattern;
class MatchLease;
class ReplacementTemplate;

struct Counter {
  long long start = 1;
  long long increment = 1;
  int padding = 0;         // at least this many digits, zeros in front
  bool perFolder = false;  // reset=folder: it starts again in each folder

  /// The number of the row counted `index`-th (from 0), as text (the counter fits that far).
  Text at(std::size_t index) const;
  /// Whether the numbers of `rows` counted rows are all whole numbers of 64 bits.
  bool fits(std::size_t rows) const;
};

/// Which of the service's times a date token shows.
enum class DateField { Mtime, Ctime, LocalMtime, LocalCtime };

/// What a hole in a rule's text stands for.
struct NameToken {
  enum class Kind { Counter, Date, Parent, Ext };
  Kind kind = Kind::Counter;
  Counter counter;
  DateField field = DateField::Mtime;
  std::string format;  // the date's format: %Y %m %d %H %M %S, %% for a "%" (ASCII)
};

/// Local calendar days met so far: the rows of one day cost no time-zone lookup. One per
/// thread that names rows.
class LocalDays {
 public:
  std::tm at(std::int64_t seconds);

 private:
  std::int64_t m_start = 1, m_end = 0;  // the day's first second and the next day's, UTC
  std::tm m_midnight{};
};

/// What the tokens need of a row.
struct TokenRow {
  std::string_view name;  // GBK
  std::string_view path;  // GBK
  const FileMeta* meta = nullptr;
  std::size_t counted = 0;            // its place among the rows counted
  std::size_t countedInFolder = 0;    // its place among the rows counted in its folder
  LocalDays* days = nullptr;          // (none: each date looked up)
  const MatchLease* lease = nullptr;  // the naming thread's regex memory (none: borrowed)
};

/// Whether `tokens` hold a counter (with `perFolder`: one that starts again in each folder).
bool holdsCounter(const std::vector<NameToken>& tokens, bool perFolder = false);

/// The text a token gives a row (GBK); none when it is a date the service did not give.
std::optional<Text> tokenText(const NameToken& token, const TokenRow& row);

/// A rule's text cut at its tokens: literals[0], tokens[0], literals[1], ...
struct CountedText {
  std::vector<Text> literals{Text()};
  std::vector<NameToken> tokens;

  /// Whether it holds a counter.
  bool counts() const { return holdsCounter(tokens); }
  /// Whether it holds a counter that starts again in each folder.
  bool countsPerFolder() const { return holdsCounter(tokens, true); }
  bool hasTokens() const { return !tokens.empty(); }
  /// The text for `row`, appended to `out`; false with `missing` when a date token's time was
  /// not given for the row.
  bool expand(const TokenRow& row, Text& out, DateField& missing) const;
  /// The text when it holds no token.
  const Text& plain() const { return literals.front(); }
};

/// Cuts a GBK text at its tokens. "$$" is a "$"; a "${...}" that is no token stays as written
/// (a group name of a regex template), and with `keepDollars` so does "$$" (a regex template
/// reads them). `isGroup` (when given) names the pattern's groups: ${parent} and ${ext} are the
/// group's when the pattern has one of that name. None and `error` (its fault and detail) when a
/// token is written wrong.
std::optional<CountedText> parseCounters(
    std::string_view text, bool keepDollars, RuleError& error,
    const std::function<bool(std::string_view)>& isGroup = nullptr);

/// Reads a regex template cut at its tokens into `replacement` against `pattern`, each token a
/// hole (appended to `holes`); false with `error` (GroupNumber or GroupName) when it names a group
/// the pattern lacks.
bool readRegexTemplate(const CountedText& counted, const CompiledPattern& pattern,
                       ReplacementTemplate& replacement, std::vector<NameToken>& holes,
                       RuleError& error);

}  // namespace netdisk
