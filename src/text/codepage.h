#pragma once

#include <string>
#include <string_view>

// Conversions between code page 936 (GBK), UTF-16 and UTF-8 over iconv, with the substitutions
// the Windows conversion functions make: a character that the target cannot hold becomes "?".
namespace netdisk::codepage {

/// GBK to UTF-16; an invalid or cut-off byte sequence becomes "?".
std::u16string gbkToUtf16(std::string_view gbk);
/// UTF-16 to GBK; a code unit without a GBK form (a lone surrogate too) becomes "?".
std::string utf16ToGbk(std::u16string_view text, bool* lossless = nullptr);
/// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);
/// UTF-8 to UTF-16; an invalid sequence becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);
/// GBK to UTF-8 (for the terminal and the GUI).
std::string gbkToUtf8(std::string_view gbk);
/// UTF-8 to GBK; `lossless` turns false when a character had to become "?".
std::string utf8ToGbk(std::string_view utf8, bool* lossless = nullptr);

}  // namespace netdisk::codepage
