#include "web/utf8_decoding.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/codepage.h"

namespace netdisk {
namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kLows = 0x7F7F7F7F7F7F7F7FULL;

// 0x80 in each byte of `v` that is zero, 0x00 in every other byte (exact, no carries between
// bytes).
constexpr uint64_t zeroBytes(uint64_t v) { return ~(((v & kLows) + kLows) | v | kLows); }

// 0x80 in each of the eight bytes that cannot be copied as it is: a NUL or a byte 0xE0+.
constexpr uint64_t workBytes(uint64_t v) {
  return zeroBytes(v) | zeroBytes((v & (kOnes * 0xE0)) ^ (kOnes * 0xE0));
}

// The eight bytes with every slash turned into a backslash (0x2F + 0x2D = 0x5C, no carry).
constexpr uint64_t slashesToBackslashes(uint64_t v) {
  return v + (zeroBytes(v ^ (kOnes * '/')) >> 7) * ('\\' - '/');
}

static_assert(slashesToBackslashes(kOnes * '/') == kOnes * '\\');
static_assert(slashesToBackslashes(0x2F302E2F00E02F01ULL) == 0x5C302E5C00E05C01ULL);
static_assert(workBytes(0x41414141E0414100ULL) == 0x0000000080000080ULL);
static_assert(workBytes(kOnes * 0xDF) == 0 && workBytes(kOnes * '/') == 0);

// The GBK form of the three-byte sequence b1 b2 b3, written at `out`; returns the bytes written.
// The code unit is the standard three-byte value cut to 16 bits, whatever the bytes are; a unit
// that GBK cannot hold (a surrogate too) becomes "?", and U+0000 gives nothing.
size_t decodeSequence(unsigned b1, unsigned b2, unsigned b3, char* out) {
  const auto unit = static_cast<char16_t>((b1 - 0xE0) * 0x1000 + (b2 - 0x80) * 0x40 + (b3 - 0x80));
  const codepage::GbkChar c = codepage::unitToGbk(unit);
  if (c.size == 0) {
    *out = '?';
    return 1;
  }
  if (c.bytes[0] == '\0') return 0;
  out[0] = c.bytes[0];
  out[1] = c.bytes[1];
  return c.size;
}

}  // namespace

Text decodeUtf8(std::string_view answer) {
  // Every piece is at most as long as the bytes it comes from, so one allocation suffices; and
  // the output never runs ahead of the input, so a block written at `o` while a whole block of
  // input remains at `p` stays inside the buffer.
  Text out(answer.size(), '\0');
  char* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(answer.data());
  const auto* const end = p + answer.size();
  while (p != end) {
    // Copy the bytes before the next NUL or 0xE0+ byte a block at a time, slashes turned.
#if defined(__SSE2__)
    while (end - p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i slashes = _mm_cmpeq_epi8(v, _mm_set1_epi8('/'));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                       _mm_add_epi8(v, _mm_and_si128(slashes, _mm_set1_epi8('\\' - '/'))));
      const __m128i high = _mm_set1_epi8(static_cast<char>(0xE0));
      const unsigned work = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
          _mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(_mm_and_si128(v, high), high))));
      const unsigned clean = work == 0 ? 16 : static_cast<unsigned>(__builtin_ctz(work));
      o += clean;
      p += clean;
      if (work != 0) break;
    }
#endif
    while (end - p >= 8) {
      uint64_t chunk;
      std::memcpy(&chunk, p, 8);
      const uint64_t fixed = slashesToBackslashes(chunk);
      std::memcpy(o, &fixed, 8);
      const uint64_t work = workBytes(chunk);
      const unsigned clean = work == 0 ? 8 : static_cast<unsigned>(__builtin_ctzll(work) / 8);
      o += clean;
      p += clean;
      if (work != 0) break;
    }
    if (p == end) break;
    const unsigned b = *p;
    if (b >= 0xE0) {
      if (end - p < 3) {
        *o++ = '?';  // a sequence cut off by the end of the answer
        break;
      }
      o += decodeSequence(b, p[1], p[2], o);
      p += 3;
    } else {
      if (b == '/')
        *o++ = '\\';
      else if (b != 0)  // a text holds no NUL byte
        *o++ = static_cast<char>(b);
      ++p;
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

}  // namespace netdisk
