#pragma once

#include <string>

#include "search_answer.h"

namespace netdisk::testing {

/// A piece of a file or folder name that a reader of the search answer could get wrong (UTF-8),
/// and whether a listed row that holds it must come out exactly: GBK holds it.
struct AwkwardPiece {
  const char* utf8;
  bool exact;
};

inline constexpr AwkwardPiece kAwkwardPieces[] = {
    {"\xE2\x82\xAC", true},  // € : the single byte 0x80
    {"'", true},             // becomes "’" and back in the unescape
    {"\xE2\x80\x99", true},  // ’
    {"\xE2\x80\x98", true},  // ‘
    {"%", true},             // percent signs that look like escapes
    {"%41", true},
    {"%u4e2d", true},
    {"%25", true},
    {"{$}", true},  // the unescape's line marker
    {"{", true},
    {"$}", true},
    {"u2019", true},  // the digits of escapes, as plain text
    {"u20ac", true},
    {"\xE6\x97\x85", true},  // 旅
    {"\xE4\xBA\x84", true},  // 亄: GBK 81 7B, its trail byte is "{"
    {"\xE5\x95\x8A", true},  // 啊: GBK B0 A1, its trail byte is the lead byte of "’"
    {"\xEE\x87\x96", true},  // U+E1D6: GBK AF A1, its lead byte is the trail byte of "’"
    {"\xE8\xAC\x80", true},  // 謀: GBK D6 5C, its trail byte is a backslash
    {"\xC3\xA9", true},      // é
    {"\xE3\x80\x80", true},  // ideographic space
    {" ", true},
    {".", true},
    {"..", true},
    {"a", true},
    {"Z", true},
    {"\"", true},  // escaped in the answer
    {"\\", true},  // a backslash: escaped as \\, next to an escaped slash \/
    {"\\x", true},
    {"\\u4e2d", true},  // a backslash and what looks like an escape after it
    {"[]|", true},
    {"\xF0\x9F\x98\x80", false},  // an emoji: GBK lacks it
    {"\xC2\xA5", false},          // ¥: GBK lacks it
};

/// A file of one to three folders deep whose folder and file names are one to four awkward
/// pieces each, picked by `next(n)` (a number below n). `exact` tells whether every piece is.
template <typename Next>
AccountFile awkwardFile(Next&& next, bool& exact) {
  constexpr size_t kPieces = sizeof kAwkwardPieces / sizeof kAwkwardPieces[0];
  exact = true;
  AccountFile file;
  const size_t folders = 1 + next(3);
  for (size_t level = 0; level <= folders; ++level) {
    std::string name;
    const size_t pieces = 1 + next(4);
    for (size_t k = 0; k < pieces; ++k) {
      const AwkwardPiece& piece = kAwkwardPieces[next(kPieces)];
      name += piece.utf8;
      exact = exact && piece.exact;
    }
    file.path += "/" + name;
    file.name = name;
  }
  return file;
}

}  // namespace netdisk::testing
