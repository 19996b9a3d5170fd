#include "text/unicode_escape.h"

#include "text/codepage.h"

namespace netdisk {
namespace {

bool isLead(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// The leading decimal digits of a text as a number, 0 when there are none (capped, not wrapped).
long long leadingNumber(std::string_view text) {
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = value > 100'000'000'000LL ? value : value * 10 + (c - '0');
  }
  return value;
}

// The code of one "\u" sequence: its last four bytes read as hex through convertRadix, as the
// decimal reading of the result (an error text reads as 0).
long long escapeCode(std::string_view sequence) {
  if (sequence.size() == 6) {  // the common case: four ASCII hex digits read directly
    long long value = 0;
    size_t i = 2;
    for (; i < 6; ++i) {
      const char c = sequence[i];
      const int v = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
      if (v < 0) break;
      value = value * 16 + v;
    }
    if (i == 6) return value;
  }
  Text digits(sequence.substr(sequence.size() > 4 ? sequence.size() - 4 : 0));
  return leadingNumber(convertRadix(digits, 16, 10));
}

// A "\u" (or "\U") on a character boundary at `i`.
bool isEscapeStart(std::string_view text, size_t i) {
  return text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'u' || text[i + 1] == 'U');
}

// The replacement of every sequence at its own place, in one pass. This equals the documented
// replace-everywhere walk as long as no replacement can create or hide another sequence: every
// sequence has its full six bytes and decodes to a character that is neither empty (a deletion
// joins its neighbours), nor a backslash or u (which could start a new "\u"), nor a lone byte
// 0x80+ (which would take the next byte as its second). Returns false when that does not hold.
bool decodeInOnePass(std::string_view text, Text& out) {
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (!isEscapeStart(text, i)) {
      const size_t n = isLead(text[i]) ? 2 : 1;
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    if (text.size() - i < 6) return false;
    const Text ch = codePointToLocal(escapeCode(text.substr(i, 6)));
    if (ch.empty()) return false;
    if (ch.size() == 1 && (isLead(ch[0]) || ch[0] == '\\' || ch[0] == 'u' || ch[0] == 'U'))
      return false;
    out += ch;
    i += 6;
  }
  return true;
}

}  // namespace

Text codePointToLocal(long long code) {
  const auto unit = static_cast<char16_t>(static_cast<unsigned long long>(code) & 0xFFFF);
  if (unit == 0 || unit == u' ') return Text();  // a text holds no NUL; trailing spaces go
  const codepage::GbkChar c = codepage::unitToGbk(unit);
  return Text(c.bytes, c.size);
}

Text decodeUnicodeEscapes(std::string_view text) {
  Text fast;
  if (decodeInOnePass(text, fast)) return fast;

  // Every "\u" of the input in order; its six-byte sequence is replaced everywhere in the copy.
  Text out(text);
  for (int p = findText(text, "\\u", 0, true); p > 0; p = findText(text, "\\u", p + 1, true)) {
    const std::string_view sequence = text.substr(static_cast<size_t>(p - 1), 6);
    out = replaceText(out, sequence, codePointToLocal(escapeCode(sequence)));
  }
  return out;
}

}  // namespace netdisk
