#include "web/percent_encoding.h"

#include <errno.h>
#include <iconv.h>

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

// One "GBK" to "UTF-8" descriptor per thread, opened on first use and closed with the thread.
class SearchKeyConverter {
 public:
  SearchKeyConverter() : m_cd(iconv_open("UTF-8", "GBK")) {}
  ~SearchKeyConverter() {
    if (valid()) iconv_close(m_cd);
  }
  SearchKeyConverter(const SearchKeyConverter&) = delete;
  SearchKeyConverter& operator=(const SearchKeyConverter&) = delete;

  /// The UTF-8 form of `gbk`; empty when the conversion rejects the input.
  std::string convert(std::string_view gbk) {
    if (!valid()) return {};
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    // A GBK character of one or two bytes never needs more than three UTF-8 bytes.
    std::string out(gbk.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(gbk.data());
    size_t inLeft = gbk.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    if (iconv(m_cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
        iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
      return {};
    out.resize(out.size() - outLeft);
    return out;
  }

 private:
  bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t m_cd;
};

}  // namespace

Text percentEncode(std::string_view text, bool keepSafe, bool asUtf8) {
  if (text.empty()) return {};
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
  thread_local SearchKeyConverter converter;
  const std::string utf8 = converter.convert(text);
  Text out;
  out.reserve(utf8.size() * 3);
  for (char c : utf8) appendEscape(out, static_cast<unsigned char>(c));
  return out;
}

}  // namespace netdisk
