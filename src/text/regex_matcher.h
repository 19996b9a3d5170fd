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
  std::shared_ptr<Engine> m_engine;    // the last execute's compiled pattern and options
  std::shared_ptr<Matches> m_matches;  // the last execute's matches; empty after a failed one
  std::shared_ptr<const std::u16string> m_subject;  // the subject of the last execute, as UTF-16
  Text m_localSubject;                              // the same subject as given (GBK)
};

}  // namespace netdisk
