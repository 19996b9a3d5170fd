#include <algorithm>

#include "text/codepage.h"
#include "text/codepage_tables.h"
#include "text/script_literal.h"
#include "text/unicode_escape.h"

// scriptUnescape: the preparation, the script stages (script_literal.h) on the UTF-16 form of
// the prepared text, and the restoration.
namespace netdisk {
namespace {

constexpr std::string_view kLineMarker = "{$}";
constexpr std::string_view kRightQuote = "\xA1\xAF";  // ’ in GBK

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

// The restoration, in one walk and in place: every "’" becomes "'", every "{$}" CR LF.
void restore(Text& text) {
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

// The unit of "’" in the codepage (U+2019).
char16_t rightQuoteUnit() {
  static const char16_t unit = codepage::gbkToUtf16(kRightQuote).front();
  return unit;
}

// The UTF-16 form of prepare(text), made in the same walk: the preparation only looks at ASCII
// characters, which are their own units, and two-byte characters are converted run by run.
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

// restore(utf16ToGbk(units)) in one walk. The units map to whole GBK characters, so "{$}" and
// "’" can be recognised unit by unit, unless a unit takes a single byte 0x80 or above: the text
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
      restore(slow);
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

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of `count` hex digits at `at` of `s`, or -1 when they are not all there.
long hexAt(std::string_view s, size_t at, size_t count) {
  if (at + count > s.size()) return -1;
  long value = 0;
  for (size_t i = at; i < at + count; ++i) {
    const int v = hexDigit(s[i]);
    if (v < 0) return -1;
    value = value * 16 + v;
  }
  return value;
}

// Whether "’" and back maps to the same bytes, so that an apostrophe may skip the round trip.
bool quoteRoundTrips() {
  static const bool same = [] {
    const codepage::GbkChar c = codepage::unitToGbk(rightQuoteUnit());
    return c.size == 2 && c.bytes[0] == kRightQuote[0] && c.bytes[1] == kRightQuote[1];
  }();
  return same;
}

// The common case in two walks over the bytes, without the UTF-16 round trip: an ASCII text
// without CR or LF, whose backslash escapes are "\u" (which the preparation turns into "%u")
// or stand for an ASCII character, and whose escapes decode to units that map to whole GBK
// characters. Gives the same text as the general path, or false when the text is not such a
// case or decodes to nothing (the general path then decides, the fallback included).
bool decodeAsciiText(std::string_view text, Text& out) {
  out.assign(text);
  char* const buffer = out.data();
  const size_t n = text.size();
  // The preparation and the literal body, in place. Being ASCII without CR LF, the prepared text
  // differs from the text only where "\u" became "%u"; an apostrophe (prepared as "’") goes
  // through both script stages untouched and comes back as itself.
  const bool apostropheOk = quoteRoundTrips();
  size_t w = 0;
  for (size_t i = 0; i < n;) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\r' || c == '\n') return false;
    if (c == '\'' && !apostropheOk) return false;
    if (c != '\\') {
      buffer[w++] = c;
      ++i;
      continue;
    }
    if (i + 1 == n) return false;  // a trailing backslash: not a valid body
    const char e = text[i + 1];
    const char after = i + 2 < n ? text[i + 2] : '\0';
    if (e == 'u') {  // "%u" after the preparation
      buffer[w++] = '%';
      buffer[w++] = 'u';
      i += 2;
      continue;
    }
    // "\U" turns into "%u" only when a "\u" occurs somewhere: left to the general path.
    if (e == 'U' || (e == '\\' && after == 'U')) return false;
    if (e == '\\' && after == 'u') {
      buffer[w++] = '%';  // the escape takes the "%" of the "%u" that follows; the u stays
      i += 2;
      continue;
    }
    switch (e) {
      case 'b':
        buffer[w++] = '\b';
        break;
      case 'f':
        buffer[w++] = '\f';
        break;
      case 'n':
        buffer[w++] = '\n';
        break;
      case 'r':
        buffer[w++] = '\r';
        break;
      case 't':
        buffer[w++] = '\t';
        break;
      case 'v':
        buffer[w++] = '\v';
        break;
      default:
        // Hex, octal and line continuations, and escaped bytes 0x80+, go the general way.
        if (e == 'x' || (e >= '0' && e <= '7') || e == '\r' || e == '\n' ||
            static_cast<unsigned char>(e) >= 0x80 || (e == '\'' && !apostropheOk))
          return false;
        buffer[w++] = e;  // any other escaped character stands for itself
    }
    i += 2;
  }

  // unescape() and the conversion to GBK, in place: an escape never writes more bytes than it
  // reads. "’" comes back as "'" here; "{$}" turns into CR LF below.
  const std::string_view body(buffer, w);
  const codepage::detail::Tables& tables = codepage::detail::tables();
  bool brace = false;
  w = 0;
  for (size_t i = 0; i < body.size();) {
    char16_t unit = static_cast<unsigned char>(body[i]);
    size_t step = 1;
    if (unit == u'%') {
      long v = i + 1 < body.size() && body[i + 1] == 'u' ? hexAt(body, i + 2, 4) : -1;
      if (v >= 0) {
        step = 6;
      } else if ((v = hexAt(body, i + 1, 2)) >= 0) {
        step = 3;
      }
      if (v >= 0) unit = static_cast<char16_t>(v);
    }
    i += step;
    if (unit < 0x80) {
      if (unit != u'\0') buffer[w++] = static_cast<char>(unit);  // NUL units are left out
      brace = brace || unit == u'{';
      continue;
    }
    // A surrogate (a pair counts as one "?") or a unit taking a single byte: the general way.
    if (unit >= 0xD800 && unit <= 0xDFFF) return false;
    const codepage::GbkChar g = tables.toGbk[unit];
    if (g.size == 1) return false;
    if (g.size == 0) {
      buffer[w++] = '?';
    } else if (g.bytes[0] == kRightQuote[0] && g.bytes[1] == kRightQuote[1]) {
      buffer[w++] = '\'';
    } else {
      buffer[w++] = g.bytes[0];
      buffer[w++] = g.bytes[1];
    }
  }
  out.resize(w);
  if (brace) restore(out);  // only "{$}" is left to restore; every byte 0x80+ leads a pair
  return !out.empty();
}

}  // namespace

Text scriptUnescape(std::string_view text) {
  if (Text fast; decodeAsciiText(text, fast)) return fast;
  std::u16string units = prepareUnits(text);
  Text decoded;
  if (script::decodeLiteralBody(units)) {
    script::scriptUnescapeFunction(units);
    decoded = toLocalRestored(units);
  }
  // Restoration never empties a text, so an empty result is the script's empty result.
  if (decoded.empty()) {
    decoded = percentUnescapeFallback(prepare(text));
    restore(decoded);
  }
  return decoded;
}

}  // namespace netdisk
