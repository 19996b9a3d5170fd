#include "web/utf8_decoding.h"

#include <cstdint>
#include <cstring>

#include "text/codepage.h"

namespace netdisk {
namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;

// True when one of the eight bytes of `v` is zero.
constexpr bool hasZeroByte(uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; }

// True when one of the eight bytes needs more than a copy: a NUL, a slash or a byte 0xE0+.
bool needsWork(uint64_t v) {
  return hasZeroByte(v) || hasZeroByte(v ^ (kOnes * '/')) ||
         hasZeroByte((v & (kOnes * 0xE0)) ^ (kOnes * 0xE0));
}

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
      std::memcpy(o, p, 8);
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
