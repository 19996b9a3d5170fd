/*
 * Reads a pasted or uploaded login as cookies ready for addSetCookie, from either a Netscape
 * cookie file or a single Cookie header line. readCookieText caps the text at kMostText, drops a
 * UTF-8 byte order mark and tells the two forms apart by whether a tab occurs; header text goes
 * through headerCookies, file lines through setCookieOfNetscapeLine. Any malformed part fails the
 * whole read with a Chinese message and no cookies.
 */
#include "web/cookie_text.h"

#include <ctime>

namespace netdisk {
namespace {

constexpr std::size_t kMostText = 256 * 1024;

// Without the white space (line ends too) around it.
std::string_view trimmed(std::string_view text) {
  // Unlike the cookie-line trimming, line ends count as white space here, so CRLF files and a
  // trailing newline work.
  constexpr std::string_view kSpace = " \t\r\n";
  while (!text.empty() && kSpace.find(text.front()) != kSpace.npos) text.remove_prefix(1);
  while (!text.empty() && kSpace.find(text.back()) != kSpace.npos) text.remove_suffix(1);
  return text;
}

bool startsWithNoCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i)
    if ((text[i] | 0x20) != (start[i] | 0x20)) return false;
  return true;
}

// A cookie name as HTTP allows it: visible ASCII without separators.
bool isCookieName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (c <= ' ' || c >= 127 || std::string_view("()<>@,;:\\\"/[]?={}").find(c) != name.npos)
      return false;
  return true;
}

bool isCookieValue(std::string_view value) {
  for (const char c : value)
    if (c < 0x21 || c == 0x7F || c == ';' || c == ',' || c == '"' || c == '\\') return false;
  return true;
}

CookieText headerCookies(std::string_view header, const std::string& webUrl) {
  CookieText read;
  header = trimmed(header);
  if (startsWithNoCase(header, "cookie:")) header = trimmed(header.substr(7));
  while (!header.empty()) {
    const std::size_t end = header.find(';');
    const std::string_view pair = trimmed(header.substr(0, end));
    header = end == header.npos ? std::string_view() : header.substr(end + 1);
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    const std::string_view name = equals == pair.npos ? pair : trimmed(pair.substr(0, equals));
    const std::string_view value = equals == pair.npos ? "" : trimmed(pair.substr(equals + 1));
    // A single bad pair rejects the whole header, quoting at most its first 40 bytes.
    if (equals == pair.npos || !isCookieName(name) || !isCookieValue(value))
      return {{}, "Cookie 格式不对：“" + std::string(pair.substr(0, 40)) + "”不是“名称=值”"};
    // Each cookie is tied to `webUrl` with Path=/ and no Domain, so it becomes host-only.
    read.cookies.push_back({webUrl, std::string(name) + "=" + std::string(value) + "; Path=/"});
  }
  if (read.cookies.empty()) read.error = "没有找到 Cookie";
  return read;
}

}  // namespace

CookieText readCookieText(std::string_view text, const std::string& webUrl) {
  if (text.size() > kMostText) return {{}, "Cookie 文本太长（超过 256 KB），不是登录的 Cookie"};
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // A file is lines with tabs; a header is one line of name=value pairs.
  if (text.find('\t') == text.npos) {
    const std::string_view line = trimmed(text);
    // Without tabs the trimmed text must be a single line.
    if (line.find('\n') != line.npos)
      return {{}, "Cookie 格式不对：既不是 Netscape Cookie 文件，也不是一行 Cookie"};
    return headerCookies(line, webUrl);
  }
  CookieText read;
  std::size_t lineNumber = 0, expired = 0;
  const std::time_t now = std::time(nullptr);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text = end == text.npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    // Blank and comment lines are skipped; "#HttpOnly_" lines are cookies.
    if (line.empty() || (line.starts_with('#') && !line.starts_with("#HttpOnly_"))) continue;
    std::optional<SetCookieExport> cookie = setCookieOfNetscapeLine(line);
    // One line that is not a cookie line fails the whole file, named by its 1-based number.
    if (!cookie)
      return {{}, "Cookie 文件第 " + std::to_string(lineNumber) + " 行不是 Cookie 文件的行"};
    // Expired cookies are dropped but counted, so a file whose cookies have all expired gets its
    // own message.
    if (isExpiredNetscapeLine(line, now)) {
      ++expired;
      continue;
    }
    read.cookies.push_back(std::move(*cookie));
  }
  if (read.cookies.empty())
    read.error = expired > 0 ? "Cookie 已过期，请重新登录后再导出" : "没有找到 Cookie";
  return read;
}

}  // namespace netdisk
