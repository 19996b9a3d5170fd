#include "listing/name_check.h"

#include "text/codepage.h"

namespace netdisk {

NameProblem nameProblem(std::string_view name) {
  if (name.empty()) return NameProblem::Empty;
  // The ideographic space (U+3000) is white space to the service as the ASCII one is.
  constexpr std::string_view kWideSpace = "\xA1\xA1";
  std::size_t last = 0;  // where the last character begins
  for (std::size_t i = 0; i < name.size(); i += codepage::characterSize(name, i)) {
    last = i;
    const auto byte = static_cast<unsigned char>(name[i]);
    // Trail bytes are never looked at: a GBK trail byte can be 0x5C or 0x7C.
    if (codepage::characterSize(name, i) == 2) continue;
    if (byte < 0x20 || byte == 0x7F ||
        std::string_view("\\/:*?\"<>|").find(name[i]) != std::string_view::npos)
      return NameProblem::Forbidden;
    if (byte > 0x80) return NameProblem::Forbidden;  // a byte code page 936 reads as "?"
  }
  if (name.front() == ' ' || name.back() == ' ' || name.starts_with(kWideSpace) ||
      name.substr(last) == kWideSpace)
    return NameProblem::OuterSpace;
  if (name.front() == '.' || name.back() == '.') return NameProblem::OuterDot;
  // A GBK character is at most three bytes of UTF-8: a name of 85 bytes or fewer always fits.
  if (name.size() > 85 && codepage::gbkToUtf8(name).size() > 255) return NameProblem::TooLong;
  return NameProblem::None;
}

}  // namespace netdisk
