#include "text/codepage.h"

#include <iconv.h>

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace netdisk::codepage {
namespace {

// Code page 936 as the platform's iconv names it; "CP936" carries the euro sign at 0x80 as
// Windows does. Older C libraries only know "GBK".
const char* gbkCharsetName() {
  static const char* const name = [] {
    iconv_t cd = iconv_open("UTF-16LE", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "GBK";
    iconv_close(cd);
    return "CP936";
  }();
  return name;
}

constexpr unsigned kLeadFirst = 0x81;
constexpr unsigned kLeadLast = 0xFE;
constexpr unsigned kTrailFirst = 0x40;
constexpr unsigned kTrailLast = 0xFE;
constexpr unsigned kTrailCount = kTrailLast - kTrailFirst + 1;
constexpr char16_t kNoUnit = 0;  // a double-byte code without a mapping
constexpr char16_t kQuestion = u'?';
constexpr char16_t kReplacement = 0xFFFD;

struct Tables {
  // Double-byte code (lead, trail) to its UTF-16 unit, kNoUnit when unmapped.
  std::array<char16_t, (kLeadLast - kLeadFirst + 1) * kTrailCount> toUnit{};
  // The single byte 0x80 (the euro sign in CP936), kNoUnit when the charset lacks it.
  char16_t unit80 = kNoUnit;
  std::array<GbkChar, 65536> toGbk{};
};

// Converts `in` with `cd`; false when iconv rejects it or the result does not fit `out`.
bool convertOne(iconv_t cd, const char* in, size_t inSize, char* out, size_t outCapacity,
                size_t* outSize) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* inPtr = const_cast<char*>(in);
  char* outPtr = out;
  size_t inLeft = inSize;
  size_t outLeft = outCapacity;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
    return false;
  // Flush any pending shift state; GBK and UTF-16LE have none, so this writes nothing.
  if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
  *outSize = outCapacity - outLeft;
  return true;
}

void buildTables(Tables& t) {
  const char* gbk = gbkCharsetName();
  iconv_t toUtf16 = iconv_open("UTF-16LE", gbk);
  iconv_t fromUtf16 = iconv_open(gbk, "UTF-16LE");

  for (unsigned c = 0; c < 0x80; ++c) t.toGbk[c] = GbkChar{{static_cast<char>(c), 0}, 1};
  if (toUtf16 != reinterpret_cast<iconv_t>(-1)) {
    char out[8];
    size_t size = 0;
    const char single = static_cast<char>(0x80);
    if (convertOne(toUtf16, &single, 1, out, sizeof out, &size) && size == 2)
      t.unit80 = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                       static_cast<unsigned char>(out[1]) << 8);
    for (unsigned lead = kLeadFirst; lead <= kLeadLast; ++lead) {
      for (unsigned trail = kTrailFirst; trail <= kTrailLast; ++trail) {
        const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        // Only a code that gives exactly one unit counts; anything else stays unmapped.
        if (!convertOne(toUtf16, in, 2, out, sizeof out, &size) || size != 2) continue;
        t.toUnit[(lead - kLeadFirst) * kTrailCount + (trail - kTrailFirst)] = static_cast<char16_t>(
            static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
      }
    }
    iconv_close(toUtf16);
  }
  if (fromUtf16 != reinterpret_cast<iconv_t>(-1)) {
    for (unsigned unit = 0x80; unit < 0x10000; ++unit) {
      if (unit >= 0xD800 && unit <= 0xDFFF) continue;  // surrogates have no GBK form
      const char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
      char out[8];
      size_t size = 0;
      if (!convertOne(fromUtf16, in, 2, out, sizeof out, &size) || size == 0 || size > 2) continue;
      t.toGbk[unit] = GbkChar{{out[0], size == 2 ? out[1] : '\0'}, static_cast<uint8_t>(size)};
    }
    iconv_close(fromUtf16);
  }
}

// The user-defined areas of code page 936, which Windows maps in order onto the Private Use Area
// from U+E000 and iconv leaves unmapped; codes that iconv does map keep their mapping.
void addUserDefinedAreas(Tables& t) {
  char16_t unit = 0xE000;
  const auto add = [&](unsigned lead, unsigned trail) {
    char16_t& slot = t.toUnit[(lead - kLeadFirst) * kTrailCount + (trail - kTrailFirst)];
    if (slot == kNoUnit && t.toGbk[unit].size == 0) {
      slot = unit;
      t.toGbk[unit] = GbkChar{{static_cast<char>(lead), static_cast<char>(trail)}, 2};
    }
    ++unit;
  };
  for (unsigned lead = 0xAA; lead <= 0xAF; ++lead)
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) add(lead, trail);
  for (unsigned lead = 0xF8; lead <= 0xFE; ++lead)
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) add(lead, trail);
  for (unsigned lead = 0xA1; lead <= 0xA7; ++lead)
    for (unsigned trail = 0x40; trail <= 0xA0; ++trail)
      if (trail != 0x7F) add(lead, trail);
}

// Built on first use; the initialisation of a function-local static is thread-safe and, once
// done, costs a single load, which matters for the per-character lookups.
const Tables& tables() {
  static const Tables* const instance = [] {
    auto* t = new Tables();
    buildTables(*t);
    addUserDefinedAreas(*t);
    return t;
  }();
  return *instance;
}

// The unit of the double-byte code (lead, trail), kNoUnit when it has none.
char16_t doubleByteUnit(const Tables& t, unsigned char lead, unsigned char trail) {
  if (lead < kLeadFirst || lead > kLeadLast || trail < kTrailFirst || trail > kTrailLast)
    return kNoUnit;
  return t.toUnit[(lead - kLeadFirst) * kTrailCount + (trail - kTrailFirst)];
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at `p` (before `end`) and advances `p`; an invalid sequence (bad
// lead, missing or bad continuation, overlong form, surrogate, beyond U+10FFFF) gives U+FFFD
// and advances past its longest valid prefix (at least one byte).
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end) {
  const unsigned char b0 = *p++;
  if (b0 < 0x80) return b0;
  int length;
  char32_t cp;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;   // overlong
    if (b0 == 0xED) high = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;   // overlong
    if (b0 == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return kReplacement;
  }
  for (int i = 1; i < length; ++i) {
    if (p == end || *p < low || *p > high) return kReplacement;
    cp = (cp << 6) | (*p++ & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return cp;
}

// Code page 936 as Windows reads it for display and for UTF-8 request values: 0x80 is the euro
// sign, a lead byte takes a valid trail byte with it, and a lead byte without one becomes "?"
// while the byte after it is read on its own.
std::u16string windowsGbkToUtf16(std::string_view gbk) {
  const Tables& t = tables();
  std::u16string out;
  out.reserve(gbk.size());
  for (size_t i = 0; i < gbk.size(); ++i) {
    const auto b = static_cast<unsigned char>(gbk[i]);
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
    } else if (b == 0x80) {
      out += t.unit80 != kNoUnit ? t.unit80 : kQuestion;
    } else if (b <= kLeadLast && i + 1 < gbk.size() &&
               static_cast<unsigned char>(gbk[i + 1]) >= kTrailFirst &&
               static_cast<unsigned char>(gbk[i + 1]) <= kTrailLast &&
               static_cast<unsigned char>(gbk[i + 1]) != 0x7F) {
      const char16_t unit = doubleByteUnit(t, b, static_cast<unsigned char>(gbk[++i]));
      out += unit != kNoUnit ? unit : kQuestion;
    } else {
      out += kQuestion;
    }
  }
  return out;
}

}  // namespace

GbkChar unitToGbk(char16_t unit) { return tables().toGbk[unit]; }

std::u16string gbkToUtf16(std::string_view gbk) {
  const Tables& t = tables();
  // Every character takes at least one byte, so the size of the text bounds the units.
  std::u16string out(gbk.size(), u'\0');
  char16_t* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(gbk.data());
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
    const unsigned char b = *p++;
    if (b < 0x80) {
      *o++ = b;
    } else if (p == end) {
      *o++ = kQuestion;  // a lead byte that ends the text
    } else {
      const char16_t unit = doubleByteUnit(t, b, *p++);
      *o++ = unit != kNoUnit ? unit : kQuestion;
    }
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

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[++i] - 0xDC00));
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

std::u16string utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  auto p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto end = p + utf8.size();
  while (p != end) {
    const char32_t cp = nextCodePoint(p, end);
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string gbkToUtf8(std::string_view gbk) { return utf16ToUtf8(windowsGbkToUtf16(gbk)); }

std::string utf8ToGbk(std::string_view utf8, bool* lossless) {
  const Tables& t = tables();
  std::string out;
  out.reserve(utf8.size());
  bool exact = true;
  auto p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto end = p + utf8.size();
  while (p != end) {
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
