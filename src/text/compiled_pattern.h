#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A compiled PCRE2 (16-bit) pattern with the script-style options of RegexMatcher; internal to
// the text module.
namespace netdisk {

/// Offset of a group that took no part in a match.
inline constexpr size_t kUnsetOffset = static_cast<size_t>(-1);

struct PatternOptions {
  bool ignoreCase = true;
  bool multiline = true;
};

/// The engine's working memory for searches, held by one thread across many of them (a search
/// without one borrows it from a pool that every thread shares, under a lock).
class MatchLease {
 public:
  struct Resources;
  MatchLease();
  ~MatchLease();
  MatchLease(const MatchLease&) = delete;
  MatchLease& operator=(const MatchLease&) = delete;
  Resources* resources() const { return m_resources.get(); }

 private:
  std::unique_ptr<Resources> m_resources;
};

class CompiledPattern {
 public:
  struct Code;
  explicit CompiledPattern(std::unique_ptr<Code> code);
  ~CompiledPattern();

  /// Number of capture groups of the pattern.
  size_t groupCount() const;
  /// The number of the group called `name`; -1 when there is none.
  int groupNumber(std::u16string_view name) const;
  /// Appends (groups + 1) start/end pairs per match to `spans` (UTF-16 offsets, kUnsetOffset for
  /// an unset group); all matches when `global`, else the first. Returns the number of matches.
  /// A search that hits the engine's limits of work or memory ends there; `limitHit` (when
  /// given) then says so, and the matches found before it are not all there are.
  size_t findMatches(std::u16string_view subject, bool global, std::vector<size_t>& spans,
                     bool* limitHit = nullptr, const MatchLease* lease = nullptr) const;

 private:
  std::unique_ptr<Code> m_code;
};

/// Why a pattern does not compile: PCRE2's message and the offset (UTF-16 units) where it
/// found the fault.
struct PatternError {
  std::string message;  // the engine's words (English)
  size_t offset = 0;
  int code = 0;  // the engine's number for it
};

/// Compiles (or takes from a small cache) the pattern; null when it does not compile, and then
/// `error` (when given) says why.
std::shared_ptr<const CompiledPattern> compilePattern(std::u16string_view pattern,
                                                      PatternOptions options,
                                                      PatternError* error = nullptr);

}  // namespace netdisk
