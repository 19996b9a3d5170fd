// RegexMatcher over arbitrary subjects: positions within the subject, texts that are the
// subject's own bytes at those positions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/codepage.h"
#include "text/regex_matcher.h"

namespace {

// The search pattern first; the others add empty matches, alternatives that take no part,
// multibyte characters and the quote marker.
const char* const kPatterns[] = {
    R"re(path":"(.+?)","server_filename":"(.+?)")re",
    R"re((.)(\d*))re",
    R"re(^(a|(b))*$|(x*?))re",
    "(\xD6\xD0|.)(.?)",
    "#\xD2\xFD\xBA\xC5(.*?)#\xD2\xFD\xBA\xC5",
};

// Positions always lie within the subject. Where the subject converts to UTF-16 and back without
// loss, a match or group text is exactly the subject's bytes at its position; elsewhere a
// character without a mapping reads back as "?".
void checkText(std::string_view subject, bool lossless, std::string_view text, int position) {
  if (text.empty()) return;  // a group that took no part has no position to check
  if (position < 0 || static_cast<size_t>(position) >= subject.size()) std::abort();
  if (!lossless) return;
  if (text.size() > subject.size() - static_cast<size_t>(position) ||
      subject.substr(static_cast<size_t>(position), text.size()) != text)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t patternIndex = data[0] % (sizeof kPatterns / sizeof kPatterns[0]);
  const std::string_view subject(reinterpret_cast<const char*>(data + 1), size - 1);
  netdisk::RegexMatcher matcher;
  if (!matcher.execute(kPatterns[patternIndex], subject, std::nullopt, std::nullopt, std::nullopt,
                       patternIndex == 4))
    std::abort();  // every pattern above is valid
  const bool lossless =
      netdisk::codepage::utf16ToGbk(netdisk::codepage::gbkToUtf16(subject)) == subject;
  const int count = matcher.matchCount();
  const int groups = matcher.subMatchCount();
  if (count < 0 || static_cast<size_t>(count) > subject.size() + 1) std::abort();
  for (int i = 1; i <= count; ++i) {
    int position = -1;
    const netdisk::Text match = matcher.matchText(i, &position);
    checkText(subject, lossless, match, position);
    for (int g = 1; g <= groups; ++g) {
      position = -1;
      const netdisk::Text group = matcher.subMatchText(i, g, &position);
      checkText(subject, lossless, group, position);
    }
  }
  if (!matcher.matchText(count + 1).empty() || !matcher.subMatchText(1, groups + 1).empty())
    std::abort();
  matcher.replace("<$1|$&|$$>");
  return 0;
}
