#include "text/codepage.h"
#include "text/unicode_escape.h"

// percentUnescapeFallback: the decoder that takes over when the script literal is not valid.
namespace netdisk {
namespace {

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

}  // namespace netdisk
