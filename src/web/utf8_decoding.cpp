#include "web/utf8_decoding.h"

#include <cstdint>
#include <cstring>

#include "text/codepage.h"

namespace netdisk {
namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kLows = 0x7F7F7F7F7F7F7F7FULL;

// 0x80 in each byte of `v` that is zero, 0x00 in every other byte (exact, no carries between
// bytes).
constexpr uint64_t zeroBytes(uint64_t v) { return ~(((v & kLows) + kLows) | v | kLows); }

// True when one of the eight bytes cannot be copied as it is: a NUL or a byte 0xE0+.
constexpr bool needsWork(uint64_t v) {
  return (zeroBytes(v) | zeroBytes((v & (kOnes * 0xE0)) ^ (kOnes * 0xE0))) != 0;
}

// The eight bytes with every slash turned into a backslash (0x2F + 0x2D = 0x5C, no carry).
constexpr uint64_t slashesToBackslashes(uint64_t v) {
  return v + (zeroBytes(v ^ (kOnes * '/')) >> 7) * ('\\' - '/');
}

static_assert(slashesToBackslashes(kOnes * '/') == kOnes * '\\');
static_assert(slashesToBackslashes(0x2F302E2F00E02F01ULL) == 0x5C302E5C00E05C01ULL);
static_assert(needsWork(0x4141414141414100ULL) && needsWork(0x41414141E0414141ULL));
static_assert(!needsWork(kOnes * 0xDF) && !needsWork(kOnes * '/'));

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
  // Every piece is at most as long as the bytes it comes from, so one allocation suffices.
  Text out(answer.size(), '\0');
  char* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(answer.data());
  const auto* const end = p + answer.size();
  while (p != end) {
    while (end - p >= 8) {
      uint64_t chunk;
      std::memcpy(&chunk, p, 8);
      if (needsWork(chunk)) break;
      chunk = slashesToBackslashes(chunk);
      std::memcpy(o, &chunk, 8);
      o += 8;
      p += 8;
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
