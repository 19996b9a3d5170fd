#include <optional>
#include <utility>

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
long hexRun(std::u16string_view s, size_t at, size_t count) {
  if (at + count > s.size()) return -1;
  long value = 0;
  for (size_t i = at; i < at + count; ++i) {
    const int v = hexValue(s[i]);
    if (v < 0) return -1;
    value = value * 16 + v;
  }
  return value;
}

// Appends units to a buffer sized for the longest result (decoding never makes a text longer).
class UnitWriter {
 public:
  explicit UnitWriter(size_t capacity) : m_out(capacity, u'\0') {}
  UnitWriter& operator+=(char16_t unit) {
    m_out[m_size++] = unit;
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
  std::u16string take() {
    m_out.resize(m_size);
    return std::move(m_out);
  }

 private:
  std::u16string m_out;
  size_t m_size = 0;
};

bool isOctal(char16_t c) { return c >= u'0' && c <= u'7'; }

// The value of a single-quoted string literal with this body, or nothing when the body is not
// valid: a raw line break or quote, a trailing lone backslash, a malformed \x or \u escape.
// Octal escapes are read as engines read them outside strict mode (\101 is "A", \0 is NUL).
std::optional<std::u16string> literalValue(std::u16string_view s) {
  UnitWriter out(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c == u'\n' || c == u'\r' || c == u'\'') return std::nullopt;
    if (c != u'\\') {
      out += c;
      continue;
    }
    if (++i == s.size()) return std::nullopt;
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
        if (v < 0) return std::nullopt;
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
          if (j == i + 2 || j >= s.size() || s[j] != u'}' || cp > 0x10FFFF) return std::nullopt;
          out.appendCodePoint(cp);
          i = j;
        } else {
          const long v = hexRun(s, i + 1, 4);
          if (v < 0) return std::nullopt;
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
  return out.take();
}

// The script function unescape(): %XX and %uXXXX become their unit, any other "%" stays.
std::u16string scriptUnescapeFunction(std::u16string_view s) {
  UnitWriter out(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'%') {
      long v = i + 1 < s.size() && s[i + 1] == u'u' ? hexRun(s, i + 2, 4) : -1;
      if (v >= 0) {
        out += static_cast<char16_t>(v);
        i += 5;
        continue;
      }
      v = hexRun(s, i + 1, 2);
      if (v >= 0) {
        out += static_cast<char16_t>(v);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out.take();
}

// The number of the fallback decoder as one character: in effect its low 16 bits as a UTF-16
// unit in GBK, "?" when the unit has no GBK form, nothing for the unit 0.
Text wideBytesToLocal(long long number) {
  const auto unit = static_cast<char16_t>(static_cast<unsigned long long>(number) & 0xFFFF);
  if (unit == 0) return Text();
  const codepage::GbkChar c = codepage::unitToGbk(unit);
  return c.size == 0 ? Text("?") : Text(c.bytes, c.size);
}

// True when the leading decimal digits of `text` read as 0 (also when there are none).
bool decimalReadingIsZero(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return true;
    if (c != '0') return false;
  }
  return true;
}

}  // namespace

long long hexToNumber(std::string_view hex) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  unsigned long long value = 0;  // wraps like the 64-bit original instead of overflowing
  for (size_t i = 0; i < hex.size(); i += static_cast<unsigned char>(hex[i]) >= 0x80 ? 2 : 1) {
    char c = hex[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    const size_t index = kHex.find(c);
    value = value * 16 + (index == std::string_view::npos ? -2ULL : index);
  }
  return static_cast<long long>(value);
}

Text percentUnescapeFallback(std::string_view text, const std::function<void()>& pump) {
  const size_t n = text.size();
  Text out;
  out.reserve(n);
  for (size_t i = 0; i < n;) {  // i is the 0-based offset of position i + 1
    size_t step = 1;
    if (text[i] != '%') {
      out += text[i];
    } else if (i + 1 < n && text[i + 1] == 'u' && i + 6 <= n) {
      const std::string_view four = text.substr(i + 2, 4);
      if (decimalReadingIsZero(four)) {
        out += '%';
      } else {
        out += wideBytesToLocal(hexToNumber(four));
        step = 6;
      }
    } else if (i + 3 <= n) {
      out += wideBytesToLocal(hexToNumber(text.substr(i + 1, 2)));
      step = 3;
    } else {
      out += '%';
    }
    i += step;
    if (pump) pump();
  }
  return out;
}

Text scriptUnescape(std::string_view text) {
  // Preparation: protect CR LF pairs and apostrophes, and let unescape() see the \u escapes.
  Text prepared = replaceText(text, "\r\n", kLineMarker);
  if (!prepared.empty() && prepared.front() == '\r') prepared.erase(0, 1);
  if (findText(prepared, "\\u") > 0) prepared = replaceText(prepared, "\\u", "%u");
  prepared = replaceText(prepared, "'", kRightQuote);

  Text decoded;
  if (const auto literal = literalValue(codepage::gbkToUtf16(prepared))) {
    std::u16string value = scriptUnescapeFunction(*literal);
    std::erase(value, u'\0');  // a text holds no NUL
    decoded = codepage::utf16ToGbk(value);
  }
  if (decoded.empty()) decoded = percentUnescapeFallback(prepared);

  decoded = replaceText(decoded, kRightQuote, "'");
  return replaceText(decoded, kLineMarker, "\r\n");
}

}  // namespace netdisk
