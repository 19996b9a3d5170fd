#pragma once

#include <string>

// Hand-written UTF-8 reading and writing shared by the codepage conversions.
namespace netdisk::codepage::detail {

inline constexpr char32_t kReplacement = 0xFFFD;

/// Appends the UTF-8 form of `cp`.
void appendUtf8(std::string& out, char32_t cp);
/// Decodes one UTF-8 sequence at `p` (before `end`) and advances `p`; an invalid sequence (bad
/// lead, missing or bad continuation, overlong form, surrogate, beyond U+10FFFF) gives U+FFFD
/// and advances past its longest valid prefix (at least one byte).
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end);

}  // namespace netdisk::codepage::detail
