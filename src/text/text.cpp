#include "text/text.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace netdisk {
namespace {

bool isLead(char c) { return static_cast<unsigned char>(c) >= 0x80; }

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

// Finds a needle in a GBK text, stepping whole characters from where the scan starts, so that
// an occurrence never begins on the second byte of a two-byte character. With case folding only
// A-Z outside two-byte characters fold; both bytes of a two-byte character compare exactly.
//
// A window that starts on a character boundary matches under these rules exactly when its bytes
// equal the needle's after folding each side by its own character structure (or both by the
// needle's): up to the first difference both sides have the same structure, since a byte 0x80+
// never folds. Short needles are found by scanning for their first byte and comparing, long ones
// with Knuth-Morris-Pratt, so that every scan stays linear.
class Finder {
 public:
  Finder(std::string_view needle, bool ignoreCase) : m_needle(needle) {
    if (ignoreCase) {
      char* const bytes = m_needle.data();
      uint32_t fold = 0;
      bool anyLetter = false;
      for (size_t i = 0; i < needle.size(); i += isLead(bytes[i]) ? 2 : 1) {
        bytes[i] = foldAscii(bytes[i]);
        if (i < kShortNeedle) fold |= 1u << i;
        anyLetter = anyLetter || isLetter(bytes[i]);
      }
      m_anyLetter = anyLetter;
      m_fold = anyLetter ? fold : 0;
    }
    if (m_needle.size() > kShortNeedle || (m_anyLetter && isLetter(m_needle[0]))) buildFailure();
  }

  /// Offset of the first occurrence at or after `from` (a character boundary by definition:
  /// stepping starts there), or npos. The needle must not be empty.
  size_t next(std::string_view text, size_t from) const {
    return m_failure.empty() ? nextShort(text, from) : nextLong(text, from);
  }

 private:
  static constexpr size_t kShortNeedle = 16;

  static bool isLetter(char c) { return c >= 'a' && c <= 'z'; }

  // The first needle byte never folds here (it is no letter): look for it, then compare.
  size_t nextShort(std::string_view text, size_t from) const {
    const size_t m = m_needle.size();
    if (text.size() < m) return std::string_view::npos;
    const size_t last = text.size() - m;  // last possible start
    size_t boundary = from;               // walks character starts up to the candidates
    size_t pos = from;
#ifdef __SSE2__
    if (m > 1) {
      // Sixteen starts at a time, each a candidate when the first two bytes fit the needle:
      // a frequent first byte (the backslash of escapes) then rarely costs a comparison.
      const __m128i first = _mm_set1_epi8(m_needle[0]);
      const __m128i second = _mm_set1_epi8(m_needle[1]);
      // The upper case of a folded second letter, else the same byte again.
      const bool foldSecond = (m_fold >> 1 & 1u) && isLetter(m_needle[1]);
      const __m128i secondUpper =
          _mm_set1_epi8(foldSecond ? static_cast<char>(m_needle[1] - 0x20) : m_needle[1]);
      for (; pos + 17 <= text.size() && pos <= last; pos += 16) {
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos + 1));
        const __m128i hit = _mm_and_si128(
            _mm_cmpeq_epi8(b0, first),
            _mm_or_si128(_mm_cmpeq_epi8(b1, second), _mm_cmpeq_epi8(b1, secondUpper)));
        for (auto hits = static_cast<unsigned>(_mm_movemask_epi8(hit)); hits; hits &= hits - 1) {
          const size_t candidate = pos + static_cast<size_t>(std::countr_zero(hits));
          if (candidate > last) return std::string_view::npos;
          if (equalsAt(text, candidate)) {
            boundary = walkTo(text, boundary, candidate);
            if (boundary == candidate) return candidate;
          }
        }
      }
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
      // Eight bytes at a time: every byte equal to the needle's first is a candidate.
      constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
      const uint64_t pattern = 0x0101010101010101ULL * static_cast<unsigned char>(m_needle[0]);
      for (; pos + 8 <= text.size() && pos <= last; pos += 8) {
        uint64_t block;
        std::memcpy(&block, text.data() + pos, 8);
        const uint64_t x = block ^ pattern;  // a zero byte where the first byte is
        for (uint64_t hits = ~(((x & kLow7) + kLow7) | x | kLow7); hits; hits &= hits - 1) {
          const size_t candidate = pos + static_cast<size_t>(std::countr_zero(hits) / 8);
          if (candidate > last) return std::string_view::npos;
          if (equalsAt(text, candidate)) {
            boundary = walkTo(text, boundary, candidate);
            if (boundary == candidate) return candidate;
          }
        }
      }
    }
    for (; pos <= last; ++pos) {
      if (text[pos] != m_needle[0] || !equalsAt(text, pos)) continue;
      boundary = walkTo(text, boundary, pos);
      if (boundary == pos) return pos;
    }
    return std::string_view::npos;
  }

  // Steps whole characters from the character start `boundary` until `target` or just past it;
  // eight bytes at a time over ASCII, where every byte starts a character.
  static size_t walkTo(std::string_view text, size_t boundary, size_t target) {
    while (boundary < target) {
      uint64_t block;
      if (target - boundary >= 8) {
        std::memcpy(&block, text.data() + boundary, 8);
        if ((block & 0x8080808080808080ULL) == 0) {
          boundary += 8;
          continue;
        }
      }
      boundary += isLead(text[boundary]) ? 2 : 1;
    }
    return boundary;
  }

  bool equalsAt(std::string_view text, size_t at) const {
    for (size_t j = 1; j < m_needle.size(); ++j) {
      const char c = (m_fold >> j & 1u) ? foldAscii(text[at + j]) : text[at + j];
      if (c != m_needle[j]) return false;
    }
    return true;
  }

  size_t nextLong(std::string_view text, size_t from) const {
    const size_t m = m_needle.size();
    size_t k = 0;                     // needle bytes matched so far
    size_t boundary = from;           // next character start of the folding walk
    size_t candidateBoundary = from;  // character walk that checks where occurrences begin
    const bool fold = m_anyLetter;
    for (size_t i = from; i < text.size(); ++i) {
      char c = text[i];
      if (i == boundary) {
        boundary += isLead(c) ? 2 : 1;
        if (fold) c = foldAscii(c);
      }
      while (k > 0 && c != m_needle[k]) k = m_failure[k - 1];
      if (c == m_needle[k]) ++k;
      if (k == m) {
        const size_t start = i + 1 - m;
        while (candidateBoundary < start)
          candidateBoundary += isLead(text[candidateBoundary]) ? 2 : 1;
        if (candidateBoundary == start) return start;
        k = m_failure[k - 1];
      }
    }
    return std::string_view::npos;
  }

  void buildFailure() {
    m_failure.assign(m_needle.size(), 0);
    for (size_t i = 1, k = 0; i < m_needle.size(); ++i) {
      while (k > 0 && m_needle[i] != m_needle[k]) k = m_failure[k - 1];
      if (m_needle[i] == m_needle[k]) ++k;
      m_failure[i] = k;
    }
  }

  std::string m_needle;      // folded where it folds
  uint32_t m_fold = 0;       // short needles: positions whose text byte is folded first
  bool m_anyLetter = false;  // case folding matters for this needle
  std::vector<size_t> m_failure;
};

// The 0-based offset of a 1-based start position; a position below 1 (or none) is the first.
size_t startOffset(std::optional<int> start) {
  return start && *start > 1 ? static_cast<size_t>(*start) - 1 : 0;
}

// Writes `text` with the occurrences of `find` from `from` on replaced by `with` (at most `left`
// of them, every one when negative) into `out`. Returns false, leaving `out` alone, when there is
// none: the caller keeps the text it has instead of copying it.
bool replaceInto(std::string_view text, std::string_view find, std::string_view with, size_t from,
                 long long left, bool caseSensitive, Text& out) {
  const Finder finder(find, !caseSensitive);
  size_t found = finder.next(text, from);
  if (found == std::string_view::npos) return false;
  out.clear();
  out.reserve(text.size());
  out.append(text.substr(0, from));
  size_t pos = from;
  while (found != std::string_view::npos) {
    out.append(text.substr(pos, found - pos));
    out.append(with);
    pos = found + find.size();
    if (left > 0 && --left == 0) break;
    found = finder.next(text, pos);
  }
  out.append(text.substr(pos));
  return true;
}

// Whether replaceText leaves the text as it is whatever it holds.
bool replacesNothing(std::string_view text, std::string_view find, size_t from,
                     std::optional<int> count) {
  return text.empty() || find.empty() || from >= text.size() || (count && *count == 0);
}

}  // namespace

int findText(std::string_view text, std::string_view search, std::optional<int> start,
             bool ignoreCase) {
  const size_t from = startOffset(start);
  if (from >= text.size()) return -1;
  if (search.empty()) return 1;
  if (search.size() > text.size() - from) return -1;
  const size_t found = Finder(search, ignoreCase).next(text, from);
  return found == std::string_view::npos ? -1 : static_cast<int>(found + 1);
}

Text replaceText(std::string_view text, std::string_view find,
                 std::optional<std::string_view> replacement, std::optional<int> start,
                 std::optional<int> count, bool caseSensitive) {
  const size_t from = startOffset(start);
  if (replacesNothing(text, find, from, count)) return Text(text);
  Text out;
  if (!replaceInto(text, find, replacement.value_or(std::string_view()), from,
                   count && *count > 0 ? *count : -1, caseSensitive, out))
    return Text(text);
  return out;
}

Text textBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker) {
  const int p = findText(text, startMarker);
  if (p < 0) return Text();
  const std::string_view tail = text.substr(static_cast<size_t>(p - 1) + startMarker.size());
  const int q = findText(tail, endMarker);
  if (q <= 1) return Text();
  return Text(tail.substr(0, static_cast<size_t>(q - 1)));
}

Text replacePairs(std::string_view text,
                  std::initializer_list<std::pair<std::string_view, std::string_view>> pairs,
                  std::optional<int> count, std::optional<int> start,
                  std::optional<bool> caseSensitive) {
  if (start && *start == 0) start = 1;
  const size_t from = startOffset(start);
  const long long left = count && *count > 0 ? *count : -1;
  // The current text is `text` itself until a pair replaces something; then the pairs write
  // into two buffers by turns, each reading the other.
  std::string_view current = text;
  Text buffers[2];
  int written = -1;  // the buffer that holds the current text, if any
  for (const auto& [find, replacement] : pairs) {
    if (replacesNothing(current, find, from, count)) continue;
    const int next = written == 0 ? 1 : 0;
    if (replaceInto(current, find, replacement, from, left, caseSensitive.value_or(false),
                    buffers[next])) {
      written = next;
      current = buffers[next];
    }
  }
  return written < 0 ? Text(text) : std::move(buffers[written]);
}

}  // namespace netdisk
