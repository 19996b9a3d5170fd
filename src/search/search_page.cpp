#include "search/search_page.h"

#include <climits>

#include "web/utf8_decoding.h"

namespace netdisk {

std::vector<FoundFile> readSearchPage(RegexMatcher& matcher, std::string_view answerBody) {
  const Text answer = decodeUtf8(answerBody);
  matcher.execute(kSearchPattern, answer);  // no match leaves the count at 0
  const int count = matcher.matchCount();
  std::vector<FoundFile> files;
  files.reserve(count > 0 ? static_cast<size_t>(count) : 0);
  for (int i = 1; i <= count; ++i) {
    files.push_back({decodeListedName(matcher.subMatchText(i, 2)),
                     decodeListedPath(matcher.subMatchText(i, 1))});
  }
  return files;
}

int pageCountOf(std::string_view text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) return negative ? INT_MIN : INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace netdisk
