#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/compiled_pattern.h"

// The one reading and expansion of the template a regular expression's matches are replaced by,
// shared by RegexMatcher and the rename rules; each speaks its own dialect of it.
namespace netdisk {

enum class TemplateDialect {
  /// The script engines' replacement: $$, $& (the match), $` and $' (the text before and after
  /// it), $n and $nn for a group the pattern has (two digits when that group exists); any other
  /// "$" stands for itself.
  Script,
  /// The rename rules': $$, $0 to $99 (two digits when two follow), ${name}; a group the pattern
  /// lacks is a fault. Holes (the rules' counters) are added between the parts read.
  Rules,
};

/// Why a template cannot be used (the Rules dialect).
struct TemplateFault {
  enum class Kind { GroupNumber, GroupName } kind = Kind::GroupNumber;
  std::size_t group = 0;  // GroupNumber: the group named
  std::u16string name;    // GroupName: the name
};

class ReplacementTemplate {
 public:
  /// Appends the part `text` (UTF-16) read in `dialect` against `pattern`; false with `fault`
  /// when it names a group the pattern lacks.
  bool append(std::u16string_view text, TemplateDialect dialect, const CompiledPattern& pattern,
              TemplateFault* fault = nullptr);
  /// Appends a hole: expand() asks for its text by its number (the holes so far).
  void appendHole();

  /// Appends the replacement of one match of `subject` (`spans`: its groups' start and end pairs)
  /// to `out`; `hole(n)` gives the text of hole n.
  void expand(std::u16string_view subject, const std::size_t* spans, std::u16string& out,
              const std::function<std::u16string(std::size_t)>& hole = {}) const;

 private:
  struct Piece {
    enum class Kind { Literal, Group, Before, After, Hole } kind = Kind::Literal;
    std::u16string literal;
    std::size_t index = 0;  // the group, or the hole
  };
  std::vector<Piece> m_pieces;
  std::size_t m_holes = 0;
};

}  // namespace netdisk
