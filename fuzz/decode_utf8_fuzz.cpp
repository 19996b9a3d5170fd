// decodeUtf8 against a plain byte-by-byte reading of the same rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/codepage.h"
#include "web/utf8_decoding.h"

namespace {

// Reads the rules one byte at a time: a byte of 0xE0 or more starts a three-byte unit, and any
// other byte stands alone.
std::string referenceDecode(std::string_view in) {
  std::string out;
  for (size_t i = 0; i < in.size();) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b >= 0xE0) {
      // With fewer than three bytes left, the whole tail becomes one '?' and decoding stops.
      if (in.size() - i < 3) {
        out += '?';
        break;
      }
      // For example, E4 B8 AD gives 4*0x1000 + 0x38*0x40 + 0x2D = 0x4E2D.
      const unsigned unit = (b - 0xE0) * 0x1000 +
                            (static_cast<unsigned char>(in[i + 1]) - 0x80) * 0x40 +
                            (static_cast<unsigned char>(in[i + 2]) - 0x80);
      const netdisk::codepage::GbkChar c =
          netdisk::codepage::unitToGbk(static_cast<char16_t>(unit));
      // A unit with no GBK mapping gives '?'. A mapping whose first byte is NUL adds nothing.
      if (c.size == 0)
        out += '?';
      else if (c.bytes[0] != '\0')
        out.append(c.bytes, c.size);
      i += 3;
    } else {
      if (b == '/')
        out += '\\';
      else if (b != 0)
        out += static_cast<char>(b);
      ++i;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view answer(reinterpret_cast<const char*>(data), size);
  const std::string decoded = netdisk::decodeUtf8(answer);
  if (decoded != referenceDecode(answer)) std::abort();
  // Beyond agreeing with the reference, the output must not outgrow the input and must hold no
  // NUL.
  if (decoded.size() > size || decoded.find('\0') != std::string::npos) std::abort();
  return 0;
}
