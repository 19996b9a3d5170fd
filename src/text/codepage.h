#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Conversions between code page 936 (GBK), UTF-16 and UTF-8, with the substitutions the Windows
// conversion functions make: a character that the target cannot hold becomes "?".
//
// GBK characters are read as Windows reads code page 936: a byte below 0x80 is one character,
// 0x80 alone is the euro sign, a lead byte 0x81-0xFE takes a valid trail byte (0x40-0xFE except
// 0x7F) with it, and any other byte (0xFF, a lead byte without a valid trail byte) stands alone
// as "?". gbkToUtf16 turns every such character into exactly one UTF-16 code unit, so that
// character offsets in the UTF-16 form map back to byte offsets with characterSize. (The text
// functions of text.h step differently: there every byte 0x80+ starts a two-byte character.)
namespace netdisk::codepage {

/// One UTF-16 code unit in GBK: one or two bytes; `size` 0 when the unit has no GBK form.
struct GbkChar {
  char bytes[2];
  uint8_t size;
};

/// The GBK form of one code unit (table lookup; a lone surrogate has none).
GbkChar unitToGbk(char16_t unit);
/// Bytes (1 or 2) of the character that starts at `gbk[at]` as code page 936 reads it (above).
inline size_t characterSize(std::string_view gbk, size_t at) {
  const auto lead = static_cast<unsigned char>(gbk[at]);
  if (lead < 0x81 || lead == 0xFF || at + 1 >= gbk.size()) return 1;
  const auto trail = static_cast<unsigned char>(gbk[at + 1]);
  return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
}
/// GBK to UTF-16, one code unit per character as code page 936 reads it (see above).
std::u16string gbkToUtf16(std::string_view gbk);
/// UTF-16 to GBK; a code unit without a GBK form (a lone surrogate too) becomes "?".
std::string utf16ToGbk(std::u16string_view text, bool* lossless = nullptr);
/// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);
/// UTF-8 to UTF-16; an invalid sequence becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);
/// GBK to UTF-8 (for the terminal, the GUI and request values), read as gbkToUtf16 reads it.
std::string gbkToUtf8(std::string_view gbk);
/// GBK to UTF-8 as GBK itself reads it: nothing when a byte is not part of one of its characters
/// (the user-defined areas are not).
std::optional<std::string> strictGbkToUtf8(std::string_view gbk);
/// UTF-8 to GBK; `lossless` turns false when a character had to become "?".
std::string utf8ToGbk(std::string_view utf8, bool* lossless = nullptr);

}  // namespace netdisk::codepage
