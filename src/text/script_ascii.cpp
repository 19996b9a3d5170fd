#include <array>
#include <cstdint>

#include "text/codepage.h"
#include "text/codepage_tables.h"
#include "text/script_literal.h"

// The common case of scriptUnescape without the round trip through UTF-16.
namespace netdisk::script {
namespace {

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
    if (m_brace)
      restoreMarkers(out);  // only "{$}" is left to restore; every byte 0x80+ leads a pair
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

bool decodeAsciiText(std::string_view text, Text& out) { return AsciiDecoder(text).decode(out); }

}  // namespace netdisk::script
