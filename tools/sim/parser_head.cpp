/*
 * Rewrites a request's header block before httplib parses it, copying the lines in order and
 * changing only what its parser would mishandle. A form Content-Type is swapped for a neutral one,
 * and a request with no body length gets a zero one. Input that is not a whole block ending in a
 * blank line passes through unchanged.
 */
#include "parser_head.h"

#include <cctype>

namespace netdisk::sim {
namespace {

constexpr std::string_view kFormType = "application/x-www-form-urlencoded";
constexpr std::string_view kNeutralType = "application/octet-stream";

// Only the first prefix.size() characters are compared, ignoring ASCII case, so "content-length:
// 5" matches the prefix "Content-Length".
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// Requiring equal lengths turns the prefix test into a whole-name match, so "Content-Length-X" is
// not taken for Content-Length.
bool isName(std::string_view name, std::string_view wanted) {
  return name.size() == wanted.size() && startsWithNoCase(name, wanted);
}

}  // namespace

std::string headForParser(std::string_view head) {
  std::string out;
  out.reserve(head.size() + 32);
  size_t end = head.find("\r\n");
  if (end == std::string_view::npos || !head.ends_with("\r\n\r\n")) return std::string(head);
  out.append(head.substr(0, end + 2));  // the request line
  // Lines are walked up to the last "\r\n" of the terminating blank line, so that line is never
  // copied as a header and is appended once at the end.
  const size_t blankLine = head.size() - 2;
  bool sized = false;
  for (size_t start = end + 2; start < blankLine; start = end + 2) {
    end = head.find("\r\n", start);
    const std::string_view line = head.substr(start, end - start);
    const size_t colon = line.find(':');
    const std::string_view name = line.substr(0, colon);
    std::string_view value = colon == std::string_view::npos ? "" : line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
      value.remove_prefix(1);
    }
    // Either header marks the request as having a sized body, in any letter case.
    sized = sized || isName(name, "Content-Length") || isName(name, "Transfer-Encoding");
    if (isName(name, "Content-Type") && startsWithNoCase(value, kFormType)) {
      out.append("Content-Type: ").append(kNeutralType).append("\r\n");
    } else {
      out.append(line).append("\r\n");
    }
  }
  if (!sized) out.append("Content-Length: 0\r\n");
  out.append("\r\n");
  return out;
}

}  // namespace netdisk::sim
