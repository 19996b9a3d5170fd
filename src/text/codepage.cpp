#include "text/codepage.h"

#include <optional>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/codepage_tables.h"
#include "text/codepage_utf8.h"

namespace netdisk::codepage {
namespace {

using detail::doubleByteUnit;
using detail::kNoUnit;
using detail::nextCodePoint;
using detail::Tables;
using detail::tables;

constexpr char16_t kQuestion = u'?';

}  // namespace

GbkChar unitToGbk(char16_t unit) { return tables().toGbk[unit]; }

std::u16string gbkToUtf16(std::string_view gbk) {
  const Tables& t = tables();
  // Every character takes at least one byte, so the size of the text bounds the units.
  std::u16string out(gbk.size(), u'\0');
  char16_t* o = out.data();
  const auto* const begin = reinterpret_cast<const unsigned char*>(gbk.data());
  const auto* p = begin;
  const auto* const end = p + gbk.size();
  while (p != end) {
    // Widen the ASCII before the next byte 0x80+ a block at a time. The units never run ahead of
    // the bytes, so a block written at `o` while a block of input remains stays in the buffer.
#if defined(__SSE2__)
    while (end - p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8),
                       _mm_unpackhi_epi8(v, _mm_setzero_si128()));
      const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
      const unsigned ascii = high == 0 ? 16 : static_cast<unsigned>(__builtin_ctz(high));
      o += ascii;
      p += ascii;
      if (high != 0) break;
    }
#endif
    while (end - p >= 8) {
      uint64_t chunk;
      std::memcpy(&chunk, p, 8);
      if (chunk & 0x8080808080808080ULL) break;
      for (int k = 0; k < 8; ++k) o[k] = p[k];
      o += 8;
      p += 8;
    }
    if (p == end) break;
    const unsigned char b = *p;
    if (b < 0x80) {
      *o++ = b;
    } else if (b == 0x80) {
      *o++ = t.unit80 != kNoUnit ? t.unit80 : kQuestion;
    } else if (characterSize(gbk, static_cast<size_t>(p - begin)) == 2) {
      const char16_t unit = doubleByteUnit(t, b, p[1]);
      *o++ = unit != kNoUnit ? unit : kQuestion;
      ++p;
    } else {
      *o++ = kQuestion;  // 0xFF, or a lead byte without a trail byte: it stands alone
    }
    ++p;
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

std::string utf16ToGbk(std::u16string_view text, bool* lossless) {
  const Tables& t = tables();
  std::string out(text.size() * 2, '\0');
  char* o = out.data();
  bool exact = true;
  for (size_t i = 0; i < text.size(); ++i) {
#if defined(__SSE2__)
    // Narrow the ASCII before the next unit 0x80+ eight units at a time (the output has room
    // for two bytes per unit, so the block fits).
    while (text.size() - i >= 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
      const unsigned wide =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(
              _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), _mm_setzero_si128()))) ^
          0xFFFFu;
      const unsigned ascii = wide == 0 ? 8 : static_cast<unsigned>(__builtin_ctz(wide)) / 2;
      o += ascii;
      i += ascii;
      if (wide != 0) break;
    }
    if (i == text.size()) break;
#endif
    const GbkChar& c = t.toGbk[text[i]];
    if (c.size == 0) {
      // A surrogate pair is one character beyond the BMP: one "?" for both units.
      if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
          text[i + 1] <= 0xDFFF)
        ++i;
      *o++ = '?';
      exact = false;
    } else {
      o[0] = c.bytes[0];
      o[1] = c.bytes[1];
      o += c.size;
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  if (lossless) *lossless = exact;
  return out;
}

std::string gbkToUtf8(std::string_view gbk) { return utf16ToUtf8(gbkToUtf16(gbk)); }

std::optional<std::string> strictGbkToUtf8(std::string_view gbk) {
  const Tables& t = tables();
  std::u16string units;
  units.reserve(gbk.size());
  for (std::size_t at = 0; at < gbk.size(); ++at) {
    const auto lead = static_cast<unsigned char>(gbk[at]);
    if (lead < 0x80 || (lead == 0x80 && t.unit80 != kNoUnit)) {
      units += lead < 0x80 ? static_cast<char16_t>(lead) : t.unit80;
      continue;
    }
    if (at + 1 == gbk.size()) return std::nullopt;
    const auto trail = static_cast<unsigned char>(gbk[++at]);
    const char16_t unit = doubleByteUnit(t, lead, trail);
    if (unit == kNoUnit || t.userDefined[detail::codeIndex(lead, trail)]) return std::nullopt;
    units += unit;
  }
  return utf16ToUtf8(units);
}

std::string utf8ToGbk(std::string_view utf8, bool* lossless) {
  const Tables& t = tables();
  std::string out;
  out.reserve(utf8.size());
  bool exact = true;
  auto p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto end = p + utf8.size();
  while (p != end) {
    // ASCII is the same in both: whole runs of it are copied at once.
    const unsigned char* ascii = p;
    while (ascii != end && *ascii < 0x80) ++ascii;
    if (ascii != p) {
      out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(ascii - p));
      p = ascii;
      continue;
    }
    const char32_t cp = nextCodePoint(p, end);
    const GbkChar c = cp < 0x10000 ? t.toGbk[cp] : GbkChar{{'\0', '\0'}, 0};
    if (c.size == 0) {
      out += '?';
      exact = false;
    } else {
      out.append(c.bytes, c.size);
    }
  }
  if (lossless) *lossless = exact;
  return out;
}

}  // namespace netdisk::codepage
