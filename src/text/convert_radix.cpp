#include <cstdint>
#include <vector>

#include "text/codepage_tables.h"
#include "text/unicode_escape.h"

// convertRadix: digit texts between radixes 2..36 with integers of unbounded size.
namespace netdisk {
namespace {

constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// GBK texts of the error results.
constexpr std::string_view kRadixRangeError =  // 参数错误-进制只能在2-36之间
    "\xB2\xCE\xCA\xFD\xB4\xED\xCE\xF3-\xBD\xF8\xD6\xC6\xD6\xBB\xC4\xDC\xD4\xDA"
    "2-36\xD6\xAE\xBC\xE4";
constexpr std::string_view kDigitErrorHead = "\xB2\xCE\xCA\xFD\xB4\xED\xCE\xF3-";  // 参数错误-
constexpr std::string_view kDigitErrorMiddle =  // 不是一个有效的
    "\xB2\xBB\xCA\xC7\xD2\xBB\xB8\xF6\xD3\xD0\xD0\xA7\xB5\xC4";
constexpr std::string_view kDigitErrorTail = "\xBD\xF8\xD6\xC6\xCA\xFD\xA3\xA1";  // 进制数！
// 一 二 三 四 五 六 七 八 九, then 十.
constexpr std::string_view kNumerals[] = {"",         "\xD2\xBB", "\xB6\xFE", "\xC8\xFD",
                                          "\xCB\xC4", "\xCE\xE5", "\xC1\xF9", "\xC6\xDF",
                                          "\xB0\xCB", "\xBE\xC5"};
constexpr std::string_view kTen = "\xCA\xAE";

int digitValue(char c) {
  const size_t index = kDigits.find(c);
  return index == std::string_view::npos ? -1 : static_cast<int>(index);
}

// A radix 2..36 in simplified Chinese numerals: 二, 十, 十六, 二十, 三十六.
Text chineseNumeral(int n) {
  Text out;
  const int tens = n / 10;
  const int ones = n % 10;
  if (tens > 0) {
    if (tens > 1) out += kNumerals[tens];
    out += kTen;
  }
  if (ones > 0) out += kNumerals[ones];
  return out;
}

// The half-width, upper-case form: the full-width forms U+FF01-U+FF5E become their ASCII
// characters and the ideographic space a space, then a-z become A-Z.
Text halfWidthUpper(std::string_view digits) {
  const codepage::detail::Tables& tables = codepage::detail::tables();
  Text out;
  out.reserve(digits.size());
  for (size_t i = 0; i < digits.size();) {
    const auto b = static_cast<unsigned char>(digits[i]);
    if (b >= 0x80) {
      const size_t n = i + 1 < digits.size() ? 2 : 1;
      const char16_t unit = n == 2 ? codepage::detail::doubleByteUnit(
                                         tables, b, static_cast<unsigned char>(digits[i + 1]))
                                   : codepage::detail::kNoUnit;
      if (unit >= 0xFF01 && unit <= 0xFF5E) {
        const char c = static_cast<char>(unit - 0xFEE0);
        out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
      } else if (unit == 0x3000) {
        out += ' ';
      } else {
        out.append(digits.substr(i, n));
      }
      i += n;
    } else {
      out += b >= 'a' && b <= 'z' ? static_cast<char>(b - 0x20) : static_cast<char>(b);
      ++i;
    }
  }
  return out;
}

// Unbounded unsigned integer, little-endian base-2^32 limbs.
class BigNumber {
 public:
  void multiplyAdd(uint32_t factor, uint32_t add) {
    uint64_t carry = add;
    for (uint32_t& limb : m_limbs) {
      const uint64_t v = uint64_t{limb} * factor + carry;
      limb = static_cast<uint32_t>(v);
      carry = v >> 32;
    }
    if (carry) m_limbs.push_back(static_cast<uint32_t>(carry));
  }
  /// Divides in place and returns the remainder.
  uint32_t divide(uint32_t divisor) {
    uint64_t rest = 0;
    for (size_t i = m_limbs.size(); i-- > 0;) {
      const uint64_t v = (rest << 32) | m_limbs[i];
      m_limbs[i] = static_cast<uint32_t>(v / divisor);
      rest = v % divisor;
    }
    while (!m_limbs.empty() && m_limbs.back() == 0) m_limbs.pop_back();
    return static_cast<uint32_t>(rest);
  }
  bool isZero() const { return m_limbs.empty(); }

 private:
  std::vector<uint32_t> m_limbs;
};

}  // namespace

Text convertRadix(Text& digits, int from, int to) {
  if (from < 2 || from > 36 || to < 2 || to > 36) return Text(kRadixRangeError);
  digits = halfWidthUpper(digits);
  for (const char c : digits) {
    const int v = digitValue(c);
    if (v < 0 || v >= from)
      return Text(kDigitErrorHead) + digits + Text(kDigitErrorMiddle) + chineseNumeral(from) +
             Text(kDigitErrorTail);
  }
  if (from == to) return digits;
  BigNumber value;
  for (const char c : digits)
    value.multiplyAdd(static_cast<uint32_t>(from), static_cast<uint32_t>(digitValue(c)));
  Text out;
  do {
    out += kDigits[value.divide(static_cast<uint32_t>(to))];
  } while (!value.isZero());
  return Text(out.rbegin(), out.rend());
}

}  // namespace netdisk
