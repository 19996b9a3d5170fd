#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Conversions between code page 936 (GBK), UTF-16 and UTF-8, with the substitutions the Windows
// conversion functions make: a character that the target cannot hold becomes "?".
//
// GBK characters follow the text model: a byte below 0x80 is one character, a byte 0x80 or above
// starts a two-byte character with the byte after it. gbkToUtf16 turns every such character into
// exactly one UTF-16 code unit ("?" when it has no mapping, also for a lead byte that ends the
// text), so that character offsets in the UTF-16 form map back to byte offsets in the GBK form.
namespace netdisk::codepage {

/// One UTF-16 code unit in GBK: one or two bytes; `size` 0 when the unit has no GBK form.
struct GbkChar {
  char bytes[2];
  uint8_t size;
};

/// The GBK form of one code unit (table lookup; a lone surrogate has none).
GbkChar unitToGbk(char16_t unit);
/// GBK to UTF-16, one code unit per GBK character (see above).
std::u16string gbkToUtf16(std::string_view gbk);
/// UTF-16 to GBK; a code unit without a GBK form (a lone surrogate too) becomes "?".
std::string utf16ToGbk(std::u16string_view text, bool* lossless = nullptr);
/// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);
/// UTF-8 to UTF-16; an invalid sequence becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);
/// GBK to UTF-8 (for the terminal, the GUI and request values), read as Windows reads code page
/// 936: 0x80 is the euro sign, and a lead byte without a valid trail byte is "?" followed by
/// that byte read on its own.
std::string gbkToUtf8(std::string_view gbk);
/// UTF-8 to GBK; `lossless` turns false when a character had to become "?".
std::string utf8ToGbk(std::string_view utf8, bool* lossless = nullptr);

}  // namespace netdisk::codepage
