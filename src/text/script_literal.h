#pragma once

#include <string>

// ECMAScript string semantics on UTF-16 text, for scriptUnescape; internal to the text module.
namespace netdisk::script {

/// Replaces a single-quoted string literal body by its value; false when it is not a valid body.
bool decodeLiteralBody(std::u16string& text);
/// The global function unescape() in place (%XX, %uXXXX); NUL units are left out.
void scriptUnescapeFunction(std::u16string& text);

}  // namespace netdisk::script
