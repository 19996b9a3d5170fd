#include "text/regex_matcher.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "text/codepage.h"
#include "text/compiled_pattern.h"
#include "text/replacement_template.h"

namespace netdisk {

// The pattern as set (after the quote-marker substitution) and its compiled form, null when the
// pattern does not compile.
struct RegexMatcher::Engine {
  Text pattern;
  std::shared_ptr<const CompiledPattern> compiled;
};

// The matches of one execute: per match the start and end of the whole match and of every
// group, as UTF-16 offsets into the subject (kUnsetOffset for a group that took no part).
struct RegexMatcher::Matches {
  size_t count = 0;
  size_t groups = 0;
  std::vector<size_t> spans;  // count * (groups + 1) pairs

  const size_t* match(int n) const {
    return spans.data() + static_cast<size_t>(n - 1) * (groups + 1) * 2;
  }
};

namespace {

// The number of units 0x80 or above (eight at a time where SSE2 is there: answers are long).
size_t countWide(std::u16string_view units) {
  size_t count = 0;
  size_t i = 0;
#ifdef __SSE2__
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  while (i + 8 <= units.size()) {
    // Each lane counts its narrow units; 4096 blocks cannot overflow a 16-bit lane.
    const size_t begin = i;
    __m128i lanes = zero;
    for (size_t block = 0; block < 4096 && i + 8 <= units.size(); ++block, i += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units.data() + i));
      lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(_mm_and_si128(v, high), zero));
    }
    alignas(16) uint32_t sums[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), _mm_madd_epi16(lanes, _mm_set1_epi16(1)));
    const size_t narrow = sums[0] + sums[1] + sums[2] + sums[3];
    count += (i - begin) - narrow;
  }
#endif
  for (; i < units.size(); ++i) count += units[i] >= 0x80;
  return count;
}

}  // namespace

// The subject as UTF-16, one unit per character as code page 936 reads it (the codepage
// contract), with a lazily built table that maps unit offsets back to byte offsets. A unit 0x80
// or above stands for a two-byte character and any other unit for one byte, unless the subject
// held a byte 0x80 (the euro sign, one byte) or two-byte codes without a mapping (read as "?");
// only then is the GBK subject itself kept for the mapping.
struct RegexMatcher::Subject {
  std::u16string units;
  Text local;  // empty unless the units alone cannot give byte offsets

  Subject(std::string_view subject, std::u16string converted) : units(std::move(converted)) {
    // Without those, every extra byte belongs to a unit 0x80 or above; a subject without
    // two-byte characters (as many units as bytes) needs no count.
    if (subject.find('\x80') != std::string_view::npos ||
        (subject.size() != units.size() && subject.size() - units.size() != countWide(units)))
      local.assign(subject);
  }

  int byteOffset(size_t unit) const {
    std::call_once(m_checkpointsBuilt, [this] { buildCheckpoints(); });
    size_t byte = m_checkpoints[unit / kStride];
    for (size_t u = unit / kStride * kStride; u < unit; ++u) byte += characterBytes(u, byte);
    return static_cast<int>(byte);
  }

 private:
  static constexpr size_t kStride = 64;

  // Bytes of the character of unit `u`, which starts at byte `byte`.
  size_t characterBytes(size_t u, size_t byte) const {
    if (local.empty()) return units[u] >= 0x80 ? 2 : 1;
    return codepage::characterSize(local, byte);
  }

  void buildCheckpoints() const {
    m_checkpoints.reserve(units.size() / kStride + 1);
    size_t byte = 0;
    for (size_t u = 0; u < units.size(); ++u) {
      if (u % kStride == 0) m_checkpoints.push_back(byte);
      byte += characterBytes(u, byte);
    }
    if (units.size() % kStride == 0) m_checkpoints.push_back(byte);
  }

  mutable std::once_flag m_checkpointsBuilt;
  mutable std::vector<size_t> m_checkpoints;
};

namespace {

constexpr std::string_view kQuoteMarker = "#\xD2\xFD\xBA\xC5";  // #引号 in GBK

}  // namespace

RegexMatcher::RegexMatcher() = default;
RegexMatcher::~RegexMatcher() = default;
RegexMatcher::RegexMatcher(const RegexMatcher&) = default;
RegexMatcher& RegexMatcher::operator=(const RegexMatcher&) = default;

bool RegexMatcher::execute(std::string_view pattern, std::string_view subject,
                           std::optional<bool> caseSensitive, std::optional<bool> multiline,
                           std::optional<bool> global, std::optional<bool> quoteMarker) {
  m_engine.reset();
  m_matches.reset();

  auto engine = std::make_shared<Engine>();
  engine->pattern = quoteMarker.value_or(false)
                        ? replaceText(pattern, kQuoteMarker, "\"", std::nullopt, std::nullopt, true)
                        : Text(pattern);
  PatternOptions options;
  options.ignoreCase = !caseSensitive.value_or(false);
  options.multiline = multiline.value_or(true);
  engine->compiled = compilePattern(codepage::gbkToUtf16(engine->pattern), options);
  m_engine = engine;

  auto stored = std::make_shared<Subject>(subject, codepage::gbkToUtf16(subject));
  m_subject = stored;

  if (!engine->compiled) return false;

  auto matches = std::make_shared<Matches>();
  matches->groups = engine->compiled->groupCount();
  matches->count =
      engine->compiled->findMatches(stored->units, global.value_or(true), matches->spans);
  m_matches = matches;
  return true;
}

Text RegexMatcher::pattern() const { return m_engine ? m_engine->pattern : Text(); }

int RegexMatcher::matchCount() const { return m_matches ? static_cast<int>(m_matches->count) : 0; }

int RegexMatcher::subMatchCount() const {
  return m_matches && m_matches->count > 0 ? static_cast<int>(m_matches->groups) : 0;
}

Text RegexMatcher::matchText(int match, int* position) const {
  return spanText(match, 0, position);
}

Text RegexMatcher::subMatchText(int match, int group, int* position) const {
  return spanText(match, group < 1 ? -1 : group, position);
}

Text RegexMatcher::spanText(int match, int group, int* position) const {
  // A missing match or group, or a group that took no part, gives an empty text at -1.
  if (!m_matches || match < 1 || static_cast<size_t>(match) > m_matches->count || group < 0 ||
      static_cast<size_t>(group) > m_matches->groups) {
    if (position) *position = -1;
    return Text();
  }
  const size_t* span = m_matches->match(match) + static_cast<size_t>(group) * 2;
  if (span[0] == kUnsetOffset) {
    if (position) *position = -1;
    return Text();
  }
  if (position) *position = m_subject->byteOffset(span[0]);
  return codepage::utf16ToGbk(
      std::u16string_view(m_subject->units).substr(span[0], span[1] - span[0]));
}

Text RegexMatcher::replace(std::optional<std::string_view> replacement) const {
  if (!m_matches) return Text();
  ReplacementTemplate with;
  with.append(codepage::gbkToUtf16(replacement.value_or(std::string_view())),
              TemplateDialect::Script, *m_engine->compiled);
  const std::u16string_view units = m_subject->units;
  std::u16string out;
  out.reserve(units.size());
  size_t copied = 0;
  for (size_t m = 1; m <= m_matches->count; ++m) {
    const size_t* spans = m_matches->match(static_cast<int>(m));
    out.append(units.substr(copied, spans[0] - copied));
    with.expand(units, spans, out);
    copied = spans[1];
  }
  out.append(units.substr(copied));
  return codepage::utf16ToGbk(out);
}

}  // namespace netdisk
