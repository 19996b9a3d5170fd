#include "search/search_page.h"

#include <climits>

#include "text/unicode_escape.h"
#include "web/utf8_decoding.h"

namespace netdisk {
namespace {

constexpr std::string_view kRightQuote = "\xA1\xAF";  // ’ in GBK
constexpr std::string_view kLineMarker = "{$}";

// One piece of a path that holds neither "’" nor "{$}".
Text unescapePathPiece(std::string_view rawPiece) {
  // The UTF-8 decoding turned every escaped slash "\/" into "\\"; give them their slash back.
  Text piece = replacePairs(rawPiece, {{"\\\\\\", "\\/\\"}, {"\\\\", "\\/"}});
  // A percent sign of the answer is part of the name, never an escape: protect it from the
  // unescape, which would otherwise turn "%41" into "A". (A GBK trail byte is never 0x25.)
  piece = replaceText(piece, "%", "%25");
  return scriptUnescape(piece);
}

}  // namespace

std::vector<FoundFile> readSearchPage(RegexMatcher& matcher, std::string_view answerBody) {
  const Text answer = decodeUtf8(answerBody);
  matcher.execute(kSearchPattern, answer);  // no match leaves the count at 0
  const int count = matcher.matchCount();
  std::vector<FoundFile> files;
  files.reserve(count > 0 ? static_cast<size_t>(count) : 0);
  for (int i = 1; i <= count; ++i) {
    files.push_back({decodeListedName(matcher.subMatchText(i, 2)),
                     decodeListedPath(matcher.subMatchText(i, 1))});
  }
  return files;
}

Text decodeListedPath(std::string_view rawPath) {
  // The unescape turns every "’" of its result into "'" and every "{$}" into CR LF, so a path
  // holding either would come out as another path. Pieces between them are unescaped one by one
  // and the characters themselves are put back as they are.
  Text path;
  size_t pieceStart = 0;
  auto cutAt = [&](size_t at, size_t length, std::string_view keep) {
    if (at > pieceStart) path += unescapePathPiece(rawPath.substr(pieceStart, at - pieceStart));
    path += keep;
    pieceStart = at + length;
  };
  for (size_t i = 0; i < rawPath.size();) {
    const std::string_view rest = rawPath.substr(i);
    if (rest[0] == '\\') {
      // An escape: "\u2019" is the right single quotation mark; any other pair is left whole.
      if (rest.size() >= 6 && rest.substr(1, 5) == "u2019") {
        cutAt(i, 6, kRightQuote);
        i += 6;
      } else {
        i += 2;
      }
    } else if (rest.starts_with(kLineMarker)) {
      cutAt(i, kLineMarker.size(), kLineMarker);
      i += kLineMarker.size();
    } else if (static_cast<unsigned char>(rest[0]) >= 0x80) {
      if (rest.starts_with(kRightQuote)) cutAt(i, 2, kRightQuote);
      i += 2;
    } else {
      ++i;
    }
  }
  if (pieceStart < rawPath.size()) path += unescapePathPiece(rawPath.substr(pieceStart));
  return path;
}

Text decodeListedName(std::string_view rawName) { return decodeUnicodeEscapes(rawName); }

int pageCountOf(std::string_view text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) return negative ? INT_MIN : INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace netdisk
