#include <string.h>

#include <cstring>

#include "search/search_page.h"
#include "text/codepage.h"
#include "text/unicode_escape.h"

// decodeListedPath and decodeListedName: the captured fields of a search answer to the account's
// path and name, around the characters that the decoders would get wrong.
namespace netdisk {
namespace {

constexpr std::string_view kRightQuote = "\xA1\xAF";  // ’ in GBK
constexpr std::string_view kLineMarker = "{$}";

// One piece of a path that holds none of the characters decodeListedPath keeps.
Text unescapePathPiece(std::string_view rawPiece) {
  // The UTF-8 decoding turned every escaped slash "\/" into "\\"; give them their slash back.
  Text piece = replacePairs(rawPiece, {{"\\\\\\", "\\/\\"}, {"\\\\", "\\/"}});
  // A percent sign of the answer is part of the name, never an escape: protect it from the
  // unescape, which would otherwise turn "%41" into "A". (A GBK trail byte is never 0x25.)
  if (piece.find('%') != Text::npos) piece = replaceText(piece, "%", "%25");
  return scriptUnescape(piece);
}

// The character of a "\u" escape with four hex digits at the start of `rest` when that is a
// single byte 0x80+ (the euro sign, 0x80), else the empty text.
Text singleHighByteEscape(std::string_view rest) {
  if (rest.size() < 6 || rest[0] != '\\' || rest[1] != 'u') return Text();
  unsigned unit = 0;
  for (const char c : rest.substr(2, 4)) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return Text();
    unit = unit * 16 + static_cast<unsigned>(digit);
  }
  const codepage::GbkChar c = codepage::unitToGbk(static_cast<char16_t>(unit));
  return c.size == 1 && static_cast<unsigned char>(c.bytes[0]) >= 0x80 ? Text(c.bytes, 1) : Text();
}

// A euro sign at the start of `rest`, raw or escaped: its length there (0 for none) and, in
// `kept`, its byte. Both decoders step over a byte 0x80+ together with the byte after it, so
// after this one-byte character they would leave the character boundaries.
size_t euroAt(std::string_view rest, Text& kept) {
  if (rest[0] == '\x80') {
    kept = rest.substr(0, 1);
    return 1;
  }
  kept = singleHighByteEscape(rest);
  return kept.empty() ? 0 : 6;
}

// Whether a raw field holds a byte that can start a kept character ("{$}", "’", "'", a raw euro
// sign, or an escape "\u20.." of the euro sign or of "’"). Most fields hold none and need no
// walk. The library's byte searches tell fastest; a "u20" anywhere only costs the walk.
bool mayHoldKept(std::string_view raw) {
  for (const char c : {'{', '\'', '\xA1', '\x80'}) {
    if (std::memchr(raw.data(), c, raw.size())) return true;
  }
  return memmem(raw.data(), raw.size(), "u20", 3) != nullptr;
}

// Cuts a raw field into pieces at the characters that `keptAt` finds (it gives their length at
// the start of the rest, 0 for none), decodes the pieces one by one and puts the kept
// characters back as they are.
template <typename KeptAt, typename Decode>
Text decodeAround(std::string_view raw, KeptAt keptAt, Decode decode) {
  if (!mayHoldKept(raw)) return decode(raw);
  Text out;
  size_t pieceStart = 0;
  for (size_t i = 0; i < raw.size();) {
    Text kept;
    if (const size_t length = keptAt(raw.substr(i), kept); length > 0) {
      if (i > pieceStart) out += decode(raw.substr(pieceStart, i - pieceStart));
      out += kept;
      i += length;
      pieceStart = i;
    } else if (raw[i] == '\\' && i + 1 < raw.size()) {
      i += 1 + codepage::characterSize(raw, i + 1);  // an escape or backslash pair, whole
    } else {
      i += codepage::characterSize(raw, i);
    }
  }
  if (pieceStart < raw.size()) out += decode(raw.substr(pieceStart));
  return out;
}

}  // namespace

Text decodeListedPath(std::string_view rawPath) {
  // The unescape turns every "’" of its result into "'" and every "{$}" into CR LF, stepping over
  // a byte 0x80+ together with the byte after it. So a path holding "’", "{$}" or "'" (which
  // becomes "’" and back), or a euro sign (after which that walk is out of step), would come out
  // as another path.
  const auto keptAt = [](std::string_view rest, Text& kept) -> size_t {
    for (const std::string_view plain : {kLineMarker, kRightQuote, std::string_view("'")}) {
      if (rest.starts_with(plain)) {
        kept = plain;
        return plain.size();
      }
    }
    if (rest.starts_with("\\u2019")) {
      kept = kRightQuote;
      return 6;
    }
    return euroAt(rest, kept);
  };
  return decodeAround(rawPath, keptAt, unescapePathPiece);
}

Text decodeListedName(std::string_view rawName) {
  // After a euro sign the decoder would miss the escapes that follow.
  return decodeAround(rawName, euroAt, decodeUnicodeEscapes);
}

}  // namespace netdisk
