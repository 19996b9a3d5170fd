#include "text/script_literal.h"

// The two stages of a script engine that scriptUnescape relies on, decoded directly.
namespace netdisk::script {
namespace {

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
  explicit InPlaceWriter(std::u16string& text) : m_text(text), m_data(text.data()) {}
  InPlaceWriter& operator+=(char16_t unit) {
    m_data[m_size++] = unit;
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
  char16_t* m_data;  // the text's units, held apart so that writes need not reload them
  size_t m_size = 0;
};

bool isOctal(char16_t c) { return c >= u'0' && c <= u'7'; }

}  // namespace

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

}  // namespace netdisk::script
