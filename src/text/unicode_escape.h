#pragma once

#include <functional>
#include <string_view>

#include "text/text.h"

namespace netdisk {

/// Replaces every "\u" escape (four hex digits) by its GBK character.
Text decodeUnicodeEscapes(std::string_view text);
/// Converts a digit text between radixes 2..36; `digits` becomes its upper-case half-width form.
Text convertRadix(Text& digits, int from, int to);
/// One UTF-16 code unit (the low 16 bits of `code`) as a GBK character; empty when unmappable.
Text codePointToLocal(long long code);
/// Decodes a text as the body of a script string literal passed through unescape().
Text scriptUnescape(std::string_view text);
/// Decodes %XX and %uXXXX escapes; `pump` runs once per position examined.
Text percentUnescapeFallback(std::string_view text, const std::function<void()>& pump = {});
/// Hex digits to a number; a character outside 0-9A-F adds -2.
long long hexToNumber(std::string_view hex);

}  // namespace netdisk
