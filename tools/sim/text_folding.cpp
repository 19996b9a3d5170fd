/*
 * Decodes UTF-8 into code points, checking lead-byte ranges, continuation bits, overlong forms,
 * surrogates and the 0x10FFFF ceiling. decodeUtf8Lenient keeps each bad byte as its own code
 * point, foldCase lowers ASCII directly and others through a C.UTF-8 locale, and isValidUtf8
 * rejects instead.
 */
#include "text_folding.h"

#include <locale.h>
#include <wctype.h>

namespace netdisk::sim {
namespace {

// Length of the well-formed sequence at text[i], or 0.
size_t sequenceLength(std::string_view text, size_t i, char32_t& cp) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = b(0);
  size_t len = 0;
  if (lead < 0x80) {
    cp = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  // A truncated sequence at the end counts as invalid.
  if (i + len > text.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(k) & 0x3F);
  }
  // For example, E0 80 80 decodes to 0, below 0x800, so it is rejected.
  const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

locale_t utf8Locale() {
  // Created once; if newlocale fails it stays null and foldCase lowers only ASCII.
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return loc;
}

}  // namespace

std::u32string decodeUtf8Lenient(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const size_t len = sequenceLength(text, i, cp);
    if (len == 0) {
      // For example, byte 0xFF becomes 0xDCFF.
      out.push_back(0xDC00 + static_cast<unsigned char>(text[i]));
      ++i;
    } else {
      out.push_back(cp);
      i += len;
    }
  }
  return out;
}

std::u32string foldCase(std::string_view utf8) {
  std::u32string cps = decodeUtf8Lenient(utf8);
  const locale_t loc = utf8Locale();
  for (char32_t& c : cps) {
    if (c < 0x80) {
      if (c >= U'A' && c <= U'Z') c += 32;
    } else if (loc != static_cast<locale_t>(0)) {
      c = static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), loc));
    }
  }
  return cps;
}

bool isValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const size_t len = sequenceLength(text, i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

}  // namespace netdisk::sim
