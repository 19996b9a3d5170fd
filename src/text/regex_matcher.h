#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "text/text.h"

namespace netdisk {

/// One ECMAScript-style regular expression over one GBK text; matches and groups are 1-based.
class RegexMatcher {
 public:
  RegexMatcher();
  ~RegexMatcher();
  RegexMatcher(const RegexMatcher&);
  RegexMatcher& operator=(const RegexMatcher&);

  bool execute(std::string_view pattern, std::string_view subject,
               std::optional<bool> caseSensitive = {}, std::optional<bool> multiline = {},
               std::optional<bool> global = {}, std::optional<bool> quoteMarker = {});
  Text pattern() const;
  Text replace(std::optional<std::string_view> replacement = {}) const;
  int matchCount() const;
  Text matchText(int match, int* position = nullptr) const;
  Text subMatchText(int match, int group, int* position = nullptr) const;
  int subMatchCount() const;

 private:
  struct Engine;
  struct Matches;
  struct Subject;
  Text spanText(int match, int group, int* position) const;  // group 0: the whole match
  std::shared_ptr<const Engine> m_engine;    // the last execute's pattern and compiled code
  std::shared_ptr<const Matches> m_matches;  // the last execute's matches; empty after a failed one
  std::shared_ptr<const Subject> m_subject;  // the subject of the last execute (GBK and UTF-16)
};

}  // namespace netdisk
