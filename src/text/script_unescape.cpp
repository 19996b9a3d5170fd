#include <algorithm>

#include "text/codepage.h"
#include "text/unicode_escape.h"

// scriptUnescape reads its prepared text the way a script engine reads the body of a
// single-quoted string literal, then applies the script's unescape(); both stages are decoded
// here directly on the UTF-16 form of the text.
namespace netdisk {
namespace {

constexpr std::string_view kLineMarker = "{$}";
constexpr std::string_view kRightQuote = "\xA1\xAF";  // ’ in GBK

int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The value of `count` hex digits at `at`, or -1 when they are not all there.
inline long hexRun(std::u16string_view s, size_t at, size_t count) {
  if (at + count > s.size()) return -1;
  long value = 0;
  for (size_t i = at; i < at + count; ++i) {
    const int v = hexValue(s[i]);
    if (v < 0) return -1;
    value = value * 16 + v;
  }
  return value;
}

// Writes decoded units over the text being read; decoding never makes a text longer, so the
// write position never overtakes the read position.
class InPlaceWriter {
 public:
  explicit InPlaceWriter(std::u16string& text) : m_text(text) {}
  InPlaceWriter& operator+=(char16_t unit) {
    m_text[m_size++] = unit;
    return *this;
  }
  void appendCodePoint(char32_t cp) {
    if (cp < 0x10000) {
      *this += static_cast<char16_t>(cp);
    } else {
      *this += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      *this += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  void finish() { m_text.resize(m_size); }

 private:
  std::u16string& m_text;
  size_t m_size = 0;
};

bool isOctal(char16_t c) { return c >= u'0' && c <= u'7'; }

// Replaces a single-quoted string literal body by its value; false when the body is not valid:
// a raw line break or quote, a trailing lone backslash, a malformed \x or \u escape. Octal
// escapes are read as engines read them outside strict mode (\101 is "A", \0 is NUL).
bool decodeLiteralBody(std::u16string& text) {
  const std::u16string_view s = text;
  InPlaceWriter out(text);
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c == u'\n' || c == u'\r' || c == u'\'') return false;
    if (c != u'\\') {
      out += c;
      continue;
    }
    if (++i == s.size()) return false;
    const char16_t e = s[i];
    switch (e) {
      case u'b':
        out += u'\b';
        break;
      case u'f':
        out += u'\f';
        break;
      case u'n':
        out += u'\n';
        break;
      case u'r':
        out += u'\r';
        break;
      case u't':
        out += u'\t';
        break;
      case u'v':
        out += u'\v';
        break;
      case u'\r':  // line continuation; CR LF counts as one line break
        if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        break;
      case u'\n':
      case u'\u2028':
      case u'\u2029':
        break;
      case u'x': {
        const long v = hexRun(s, i + 1, 2);
        if (v < 0) return false;
        out += static_cast<char16_t>(v);
        i += 2;
        break;
      }
      case u'u': {
        if (i + 1 < s.size() && s[i + 1] == u'{') {
          size_t j = i + 2;
          char32_t cp = 0;
          while (j < s.size() && hexValue(s[j]) >= 0 && cp <= 0x10FFFF)
            cp = cp * 16 + hexValue(s[j++]);
          if (j == i + 2 || j >= s.size() || s[j] != u'}' || cp > 0x10FFFF) return false;
          out.appendCodePoint(cp);
          i = j;
        } else {
          const long v = hexRun(s, i + 1, 4);
          if (v < 0) return false;
          out += static_cast<char16_t>(v);
          i += 4;
        }
        break;
      }
      default:
        if (isOctal(e)) {
          // Up to three digits with a first digit 0-3, up to two otherwise.
          unsigned value = e - u'0';
          const size_t maxDigits = e <= u'3' ? 3 : 2;
          for (size_t k = 1; k < maxDigits && i + 1 < s.size() && isOctal(s[i + 1]); ++k)
            value = value * 8 + (s[++i] - u'0');
          out += static_cast<char16_t>(value);
        } else {
          out += e;  // any other escaped character stands for itself
        }
    }
  }
  out.finish();
  return true;
}

// The script function unescape(): %XX and %uXXXX become their unit, any other "%" stays.
// The NUL units of the result are left out (a text holds no NUL).
void scriptUnescapeFunction(std::u16string& text) {
  const std::u16string_view s = text;
  InPlaceWriter out(text);
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t unit = s[i];
    if (unit == u'%') {
      long v = i + 1 < s.size() && s[i + 1] == u'u' ? hexRun(s, i + 2, 4) : -1;
      if (v >= 0) {
        i += 5;
      } else if ((v = hexRun(s, i + 1, 2)) >= 0) {
        i += 2;
      }
      if (v >= 0) unit = static_cast<char16_t>(v);
    }
    if (unit != u'\0') out += unit;
  }
  out.finish();
}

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
std::u16string prepareUnits(std::string_view text) {
  const bool percentU = findText(text, "\\u") > 0;
  const char16_t quote = rightQuoteUnit();
  std::u16string out(text.size() + text.size() / 2, u'\0');  // CR LF (2) becomes 3 units
  size_t w = 0;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (static_cast<unsigned char>(c) >= 0x80) {
      const size_t start = i;
      while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x80)
        i = std::min(i + 2, text.size());
      for (const char16_t unit : codepage::gbkToUtf16(text.substr(start, i - start)))
        out[w++] = unit;
    } else if (c == '\r' && next == '\n') {
      out[w++] = u'{';
      out[w++] = u'$';
      out[w++] = u'}';
      i += 2;
    } else if (c == '\r' && i == 0) {
      ++i;
    } else if (c == '\\' && (next == 'u' || next == 'U') && percentU) {
      out[w++] = u'%';
      out[w++] = u'u';
      i += 2;
    } else {
      out[w++] = c == '\'' ? quote : static_cast<char16_t>(c);
      ++i;
    }
  }
  out.resize(w);
  return out;
}

// restore(utf16ToGbk(units)) in one walk. The units map to whole GBK characters, so "{$}" and
// "’" can be recognised unit by unit, unless a unit takes a single byte 0x80 or above: the text
// model reads such a byte together with the next one, so then the two steps run one by one.
Text toLocalRestored(std::u16string_view units) {
  Text out(units.size() * 2, '\0');
  size_t w = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit < 0x80) {
      if (unit == u'{' && i + 2 < units.size() && units[i + 1] == u'$' && units[i + 2] == u'}') {
        out[w++] = '\r';
        out[w++] = '\n';
        i += 2;
      } else {
        out[w++] = static_cast<char>(unit);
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
      out[w++] = '?';
    } else if (c.bytes[0] == kRightQuote[0] && c.bytes[1] == kRightQuote[1]) {
      out[w++] = '\'';
    } else {
      out[w++] = c.bytes[0];
      out[w++] = c.bytes[1];
    }
  }
  out.resize(w);
  return out;
}

}  // namespace

Text scriptUnescape(std::string_view text) {
  std::u16string units = prepareUnits(text);
  Text decoded;
  if (decodeLiteralBody(units)) {
    scriptUnescapeFunction(units);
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
