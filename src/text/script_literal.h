#pragma once

#include <string>
#include <string_view>

#include "text/text.h"

// ECMAScript string semantics on UTF-16 text, for scriptUnescape; internal to the text module.
namespace netdisk::script {

/// Replaces a single-quoted string literal body by its value; false when it is not a valid body.
bool decodeLiteralBody(std::u16string& text);
/// The global function unescape() in place (%XX, %uXXXX); NUL units are left out.
void scriptUnescapeFunction(std::u16string& text);

/// "’" in GBK, which the preparation puts in place of every apostrophe.
inline constexpr std::string_view kRightQuote = "\xA1\xAF";
/// The unit of "’" (U+2019).
char16_t rightQuoteUnit();
/// The restoration in place: every "’" becomes "'", every "{$}" CR LF.
void restoreMarkers(Text& text);
/// scriptUnescape of an ASCII text in one walk over its bytes; false when the text needs the
/// general path (which also decides an empty result).
bool decodeAsciiText(std::string_view text, Text& out);

}  // namespace netdisk::script
