#pragma once

#include <memory>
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

class CompiledPattern {
 public:
  struct Code;
  explicit CompiledPattern(std::unique_ptr<Code> code);
  ~CompiledPattern();

  /// Number of capture groups of the pattern.
  size_t groupCount() const;
  /// Appends (groups + 1) start/end pairs per match to `spans` (UTF-16 offsets, kUnsetOffset for
  /// an unset group); all matches when `global`, else the first. Returns the number of matches.
  size_t findMatches(std::u16string_view subject, bool global, std::vector<size_t>& spans) const;

 private:
  std::unique_ptr<Code> m_code;
};

/// Compiles (or takes from a small cache) the pattern; null when it does not compile.
std::shared_ptr<const CompiledPattern> compilePattern(std::u16string_view pattern,
                                                      PatternOptions options);

}  // namespace netdisk
