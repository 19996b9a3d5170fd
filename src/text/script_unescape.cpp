#include <algorithm>
#include <array>
#include <cstdint>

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

// Whether "’" and back maps to the same bytes, so that an apostrophe may skip the round trip.
bool quoteRoundTrips() {
  static const bool same = [] {
    const codepage::GbkChar c = codepage::unitToGbk(rightQuoteUnit());
    return c.size == 2 && c.bytes[0] == kRightQuote[0] && c.bytes[1] == kRightQuote[1];
  }();
  return same;
}

// Hex digit values by byte, -1 for a byte that is none.
constexpr std::array<int8_t, 256> kHexDigits = [] {
  std::array<int8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[c] = c >= '0' && c <= '9'   ? static_cast<int8_t>(c - '0')
               : c >= 'a' && c <= 'f' ? static_cast<int8_t>(c - 'a' + 10)
               : c >= 'A' && c <= 'F' ? static_cast<int8_t>(c - 'A' + 10)
                                      : int8_t{-1};
  }
  return table;
}();

int hexDigit(char c) { return kHexDigits[static_cast<unsigned char>(c)]; }

// The common case in one walk over the bytes, without the UTF-16 round trip: an ASCII text
// without CR or LF whose backslash escapes are "\u" (which the preparation turns into "%u") or
// stand for an ASCII character, and whose escapes decode to units that map to whole GBK
// characters.
//
// Being ASCII without CR LF, the prepared text differs from the text only where "\u" became
// "%u", and an apostrophe (prepared as "’") goes through both script stages untouched and comes
// back as itself. unescape() decides at every "%" of the literal's value alone, from the
// characters after it (an escape never takes a "%" with it), so each "%" is decoded where it
// arises, from the bytes of the text after it as long as these are no backslash escapes.
class AsciiDecoder {
 public:
  explicit AsciiDecoder(std::string_view text) : m_text(text) {}

  /// The decoded text, or false when the text is no such case or decodes to nothing: the
  /// general path then decides, the fallback included.
  bool decode(Text& out) {
    out.assign(m_text.size(), '\0');  // no step writes more bytes than it reads
    m_out = out.data();
    const bool apostropheOk = quoteRoundTrips();
    const size_t n = m_text.size();
    for (size_t i = 0; i < n;) {
      const char c = m_text[i];
      if (static_cast<unsigned char>(c) >= 0x80 || c == '\r' || c == '\n') return false;
      if (c == '\'' && !apostropheOk) return false;
      if (c == '%') {
        if (!percent(i + 1, i)) return false;
        continue;
      }
      if (c != '\\') {
        putUnit(static_cast<unsigned char>(c));
        ++i;
        continue;
      }
      if (i + 1 == n) return false;  // a trailing backslash: not a valid body
      const char e = m_text[i + 1];
      const char after = i + 2 < n ? m_text[i + 2] : '\0';
      // "\U" turns into "%u" only when a "\u" occurs somewhere: left to the general path.
      if (e == 'U' || (e == '\\' && after == 'U')) return false;
      bool ok = true;
      if (e == 'u') {
        ok = percent(i + 1, i);  // the "%" of "%u", then the u
      } else if (e == '\\' && after == 'u') {
        ok = percent(i + 2, i);  // the escape gives the "%" of the "%u" that follows
      } else if (e == '%') {
        ok = percent(i + 2, i);
      } else if (const int control = controlEscape(e); control >= 0) {
        putUnit(static_cast<char16_t>(control));
        i += 2;
      } else if (e == 'x' || (e >= '0' && e <= '7') || e == '\r' || e == '\n' ||
                 static_cast<unsigned char>(e) >= 0x80 || (e == '\'' && !apostropheOk)) {
        return false;  // hex, octal and line continuations go the general way
      } else {
        putUnit(static_cast<unsigned char>(e));  // any other escaped character is itself
        i += 2;
      }
      if (!ok || m_unmappable) return false;
    }
    if (m_unmappable) return false;
    out.resize(m_size);
    if (m_brace) restore(out);  // only "{$}" is left to restore; every byte 0x80+ leads a pair
    return !out.empty();
  }

 private:
  static int controlEscape(char e) {
    switch (e) {
      case 'b':
        return '\b';
      case 'f':
        return '\f';
      case 'n':
        return '\n';
      case 'r':
        return '\r';
      case 't':
        return '\t';
      case 'v':
        return '\v';
      default:
        return -1;
    }
  }

  // A "%" of the literal's value whose next characters come from the text at `from` on: puts
  // the escape's unit (%uXXXX, %XX) or the "%", and sets `next` to the first byte after what it
  // took. False when a backslash escape could supply one of the characters it looks at.
  bool percent(size_t from, size_t& next) {
    const size_t n = m_text.size();
    next = from;
    long value = 0;
    if (from < n && m_text[from] == 'u') {
      if (from + 5 <= n) {  // the common case: four hex digits, read at once
        const int a = hexDigit(m_text[from + 1]), b = hexDigit(m_text[from + 2]);
        const int c = hexDigit(m_text[from + 3]), d = hexDigit(m_text[from + 4]);
        if ((a | b | c | d) >= 0) {
          putUnit(static_cast<char16_t>(a << 12 | b << 8 | c << 4 | d));
          next = from + 5;
          return true;
        }
      }
      size_t k = from + 1;
      for (; k < from + 5 && k < n; ++k) {
        const int v = hexDigit(m_text[k]);
        if (v < 0) break;
        value = value * 16 + v;
      }
      if (k == from + 5) {
        putUnit(static_cast<char16_t>(value));
        next = k;
        return true;
      }
      if (k < n && m_text[k] == '\\') return false;
      putUnit(u'%');  // "%u" without four digits; the u is no hex digit either
      return true;
    }
    size_t k = from;
    for (; k < from + 2 && k < n; ++k) {
      const int v = hexDigit(m_text[k]);
      if (v < 0) break;
      value = value * 16 + v;
    }
    if (k == from + 2) {
      putUnit(static_cast<char16_t>(value));
      next = k;
      return true;
    }
    if (k < n && m_text[k] == '\\') return false;
    putUnit(u'%');
    return true;
  }

  // One unit of unescape()'s result in GBK, restored ("’" as "'"); NUL units are left out.
  void putUnit(char16_t unit) {
    if (unit < 0x80) {
      if (unit != u'\0') m_out[m_size++] = static_cast<char>(unit);
      m_brace = m_brace || unit == u'{';
      return;
    }
    // A surrogate (a pair counts as one "?") or a unit taking a single byte: the general way.
    const codepage::GbkChar& g = m_tables.toGbk[unit];
    if ((unit >= 0xD800 && unit <= 0xDFFF) || g.size == 1) {
      m_unmappable = true;
    } else if (g.size == 0) {
      m_out[m_size++] = '?';
    } else if (g.bytes[0] == kRightQuote[0] && g.bytes[1] == kRightQuote[1]) {
      m_out[m_size++] = '\'';
    } else {
      m_out[m_size++] = g.bytes[0];
      m_out[m_size++] = g.bytes[1];
    }
  }

  std::string_view m_text;
  const codepage::detail::Tables& m_tables = codepage::detail::tables();
  char* m_out = nullptr;
  size_t m_size = 0;
  bool m_brace = false;       // a "{" went out: "{$}" may need restoring
  bool m_unmappable = false;  // a unit the general path must convert
};

}  // namespace

Text scriptUnescape(std::string_view text) {
  if (Text fast; AsciiDecoder(text).decode(fast)) return fast;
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
