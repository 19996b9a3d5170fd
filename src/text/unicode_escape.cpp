#include "text/unicode_escape.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "text/codepage.h"
#include "text/codepage_tables.h"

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
inline long long escapeCode(std::string_view sequence) {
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

// The replacement of every sequence at its own place, in one pass. This gives the text of the
// general walk below (each sequence replaced everywhere in the copy, in input order) as long as
// no replacement can create or hide another sequence: every sequence has its full six bytes and
// decodes to a character that is neither empty (a deletion joins its neighbours), nor a
// backslash or u (which could start a new "\u"), nor a lone byte 0x80+ (which would take the
// next byte as its second). Returns false when that does not hold.
bool decodeInOnePass(std::string_view text, Text& out) {
  out.assign(text.size(), '\0');  // a sequence never decodes to more bytes than it has
  char* const dst = out.data();
  const codepage::detail::Tables& tables = codepage::detail::tables();
  size_t w = 0;
  for (size_t i = 0; i < text.size();) {
    if (!isEscapeStart(text, i)) {
      const size_t n = isLead(text[i]) && i + 1 < text.size() ? 2 : 1;
      for (size_t k = 0; k < n; ++k) dst[w++] = text[i++];
      continue;
    }
    if (text.size() - i < 6) return false;
    // codePointToLocal, with the bytes taken straight from the table.
    const auto unit = static_cast<char16_t>(
        static_cast<unsigned long long>(escapeCode(text.substr(i, 6))) & 0xFFFF);
    if (unit == 0 || unit == u' ') return false;
    const codepage::GbkChar& ch = tables.toGbk[unit];
    const char first = ch.bytes[0];
    if (ch.size == 0) return false;
    if (ch.size == 1 && (isLead(first) || first == '\\' || first == 'u' || first == 'U'))
      return false;
    dst[w++] = first;
    if (ch.size == 2) dst[w++] = ch.bytes[1];
    i += 6;
  }
  out.resize(w);
  return true;
}

// The sequence as the case-insensitive comparison sees it: A-Z folded outside two-byte
// characters, so that two sequences that replace the same text have the same key.
std::string foldedSequence(std::string_view sequence) {
  std::string key(sequence);
  for (size_t i = 0; i < key.size(); i += isLead(key[i]) ? 2 : 1)
    if (key[i] >= 'A' && key[i] <= 'Z') key[i] = static_cast<char>(key[i] + 0x20);
  return key;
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

  // Every "\u" of the input in order; its sequence (six bytes, fewer at the end) is replaced
  // everywhere in the copy. A sequence met again while the copy has not changed since it last
  // held none of it is skipped: the replacement would find nothing. This keeps names made of
  // one escape repeated (an emoji, say) linear instead of quadratic.
  Text out(text);
  std::unordered_map<std::string, size_t> absentSince;  // folded sequence -> copy version
  size_t version = 0;
  for (int p = findText(text, "\\u", 0, true); p > 0; p = findText(text, "\\u", p + 1, true)) {
    const std::string_view sequence = text.substr(static_cast<size_t>(p - 1), 6);
    const std::string key = foldedSequence(sequence);
    const auto known = absentSince.find(key);
    if (known != absentSince.end() && known->second == version) continue;
    Text next = replaceText(out, sequence, codePointToLocal(escapeCode(sequence)));
    // A sequence decodes to fewer bytes than it has, so a replacement always changes the size.
    if (next.size() != out.size()) {
      out = std::move(next);
      ++version;
    }
    // A deletion can join its neighbours into the same sequence again.
    if (findText(out, sequence, std::nullopt, true) < 0) absentSince[key] = version;
  }
  return out;
}

}  // namespace netdisk
