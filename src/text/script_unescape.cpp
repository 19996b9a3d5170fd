#include <algorithm>

#include "text/codepage.h"
#include "text/script_literal.h"
#include "text/unicode_escape.h"

// scriptUnescape: the preparation, the script stages (script_literal.h) on the UTF-16 form of
// the prepared text, and the restoration.
namespace netdisk {
namespace {

using script::kRightQuote;
constexpr std::string_view kLineMarker = "{$}";

// The preparation, in one walk over whole characters (each step keeps character boundaries
// where they were, so the steps can share the walk): every CR LF becomes "{$}", a CR that then
// starts the text goes, every "\u" (in either case) becomes "%u" when the text holds a "\u" in
// lower case, and every apostrophe becomes "’".
Text prepare(std::string_view text) {
  const bool percentU = findText(text, "\\u") > 0;
  Text out(text.size() * 2, '\0');  // no step more than doubles a character
  size_t w = 0;
  const auto put = [&](std::string_view piece) {
    for (const char c : piece) out[w++] = c;
  };
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (static_cast<unsigned char>(c) >= 0x80) {
      out[w++] = c;
      if (i + 1 < text.size()) out[w++] = next;
      i += 2;
    } else if (c == '\r' && next == '\n') {
      put(kLineMarker);
      i += 2;
    } else if (c == '\r' && i == 0) {
      ++i;
    } else if (c == '\\' && (next == 'u' || next == 'U') && percentU) {
      put("%u");
      i += 2;
    } else if (c == '\'') {
      put(kRightQuote);
      ++i;
    } else {
      out[w++] = c;
      ++i;
    }
  }
  out.resize(w);
  return out;
}

}  // namespace

namespace script {

void restoreMarkers(Text& text) {
  const size_t n = text.size();
  size_t w = 0;
  for (size_t i = 0; i < n;) {
    const char c = text[i];
    if (c == kRightQuote[0] && i + 1 < n && text[i + 1] == kRightQuote[1]) {
      text[w++] = '\'';
      i += 2;
    } else if (c == '{' && i + 2 < n && text[i + 1] == '$' && text[i + 2] == '}') {
      text[w++] = '\r';
      text[w++] = '\n';
      i += 3;
    } else {
      const size_t length = static_cast<unsigned char>(c) >= 0x80 && i + 1 < n ? 2 : 1;
      for (size_t k = 0; k < length; ++k) text[w++] = text[i++];
    }
  }
  text.resize(w);
}

char16_t rightQuoteUnit() {
  static const char16_t unit = codepage::gbkToUtf16(kRightQuote).front();
  return unit;
}

}  // namespace script

namespace {

using script::restoreMarkers;
using script::rightQuoteUnit;

// The UTF-16 form of prepare(text), made in the same walk: the preparation only looks at ASCII
// characters, which are their own units, and two-byte characters are converted run by run.
// (A run steps as the preparation does, two bytes from every byte 0x80+; the conversion reads it
// as code page 936 does, so a byte that the preparation took as a trail byte, such as an
// apostrophe after the euro sign, reaches the units unprepared, as it reaches the script.)
// Every "\u" and "\U" becomes "%u" on the way; only when the walk meets no lower-case "\u" but
// did change a "\U" is the text prepared again with the escapes kept.
std::u16string prepareUnits(std::string_view text, bool convertEscapes = true) {
  const char16_t quote = rightQuoteUnit();
  std::u16string out(text.size() + text.size() / 2, u'\0');  // CR LF (2) becomes 3 units
  char16_t* const dst = out.data();
  size_t w = 0;
  bool lowerEscape = false;
  bool upperEscape = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (static_cast<unsigned char>(c) >= 0x80) {
      const size_t start = i;
      while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x80)
        i = std::min(i + 2, text.size());
      for (const char16_t unit : codepage::gbkToUtf16(text.substr(start, i - start)))
        dst[w++] = unit;
    } else if (c == '\r' && next == '\n') {
      dst[w++] = u'{';
      dst[w++] = u'$';
      dst[w++] = u'}';
      i += 2;
    } else if (c == '\r' && i == 0) {
      ++i;
    } else if (c == '\\' && (next == 'u' || next == 'U') && convertEscapes) {
      (next == 'u' ? lowerEscape : upperEscape) = true;
      dst[w++] = u'%';
      dst[w++] = u'u';
      i += 2;
    } else {
      dst[w++] = c == '\'' ? quote : static_cast<char16_t>(c);
      ++i;
    }
  }
  if (upperEscape && !lowerEscape) return prepareUnits(text, false);
  out.resize(w);
  return out;
}

// restoreMarkers(utf16ToGbk(units)) in one walk. The units map to whole GBK characters, so "{$}"
// and "’" can be recognised unit by unit, unless a unit takes a single byte 0x80 or above: the text
// model reads such a byte together with the next one, so then the two steps run one by one.
Text toLocalRestored(std::u16string_view units) {
  Text out(units.size() * 2, '\0');
  char* const dst = out.data();
  size_t w = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit < 0x80) {
      if (unit == u'{' && i + 2 < units.size() && units[i + 1] == u'$' && units[i + 2] == u'}') {
        dst[w++] = '\r';
        dst[w++] = '\n';
        i += 2;
      } else {
        dst[w++] = static_cast<char>(unit);
      }
      continue;
    }
    const codepage::GbkChar c = codepage::unitToGbk(unit);
    if (c.size == 1) {  // a single byte 0x80 or above
      Text slow = codepage::utf16ToGbk(units);
      restoreMarkers(slow);
      return slow;
    }
    if (c.size == 0) {
      // No GBK form: "?", one for both units of a surrogate pair.
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
          units[i + 1] <= 0xDFFF)
        ++i;
      dst[w++] = '?';
    } else if (c.bytes[0] == kRightQuote[0] && c.bytes[1] == kRightQuote[1]) {
      dst[w++] = '\'';
    } else {
      dst[w++] = c.bytes[0];
      dst[w++] = c.bytes[1];
    }
  }
  out.resize(w);
  return out;
}

}  // namespace

Text scriptUnescape(std::string_view text) {
  if (Text fast; script::decodeAsciiText(text, fast)) return fast;
  std::u16string units = prepareUnits(text);
  Text decoded;
  if (script::decodeLiteralBody(units)) {
    script::scriptUnescapeFunction(units);
    decoded = toLocalRestored(units);
  }
  // Restoration never empties a text, so an empty result is the script's empty result.
  if (decoded.empty()) {
    decoded = percentUnescapeFallback(prepare(text));
    restoreMarkers(decoded);
  }
  return decoded;
}

}  // namespace netdisk
