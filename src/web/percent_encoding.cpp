/*
 * Percent-encodes bytes with upper-case hex digits. It can first convert GBK text to UTF-8, and it
 * can leave letters, digits, '-' and '.' as they are.
 */
#include "web/percent_encoding.h"

#include "text/codepage.h"

namespace netdisk {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isSafe(unsigned char b) {
  return b == '-' || b == '.' || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
         (b >= 'a' && b <= 'z');
}

void appendEscape(Text& out, unsigned char b) {
  out += '%';
  out += kHexDigits[b >> 4];
  out += kHexDigits[b & 0x0F];
}

}  // namespace

Text percentEncode(std::string_view text, bool keepSafe, bool asUtf8) {
  if (text.empty()) return {};
  // With asUtf8 the escaping runs over the converted bytes, so each character is escaped as its
  // UTF-8 bytes rather than its GBK bytes.
  const std::string utf8 = asUtf8 ? localToUtf8(text) : std::string();
  const std::string_view bytes = asUtf8 ? std::string_view(utf8) : text;
  Text out;
  out.reserve(bytes.size() * 3);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (keepSafe && isSafe(b))
      out += c;
    else
      appendEscape(out, b);
  }
  return out;
}

std::string localToUtf8(std::string_view text) { return codepage::gbkToUtf8(text); }

Text encodeSearchKey(std::string_view text) {
  if (text.empty()) return {};
  // Text that is not valid GBK becomes empty and so encodes to empty. Unlike percentEncode, no
  // byte is left unescaped here, so "a" gives "%61".
  const std::string utf8 = codepage::strictGbkToUtf8(text).value_or(std::string());
  Text out;
  out.reserve(utf8.size() * 3);
  for (char c : utf8) appendEscape(out, static_cast<unsigned char>(c));
  return out;
}

}  // namespace netdisk
