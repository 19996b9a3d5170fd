#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace netdisk {

/// The line that imports a Set-Cookie value answered by `url` into libcurl's cookie engine:
/// "Set-Cookie: ..." with the URL's default path added when the value names none; a Netscape
/// line for the URL's host alone when the value names no Domain (a host-only cookie). Empty
/// when the URL or the value cannot make a cookie.
std::string cookieImportLine(std::string_view url, std::string_view setCookieValue);

/// A cookie as a Set-Cookie value and the URL that answers with it.
struct SetCookieExport {
  std::string url;
  std::string value;
};

/// One Netscape cookie-file line as the Set-Cookie value that makes the same cookie when `url`
/// answers with it; none for a line that holds no cookie.
std::optional<SetCookieExport> setCookieOfNetscapeLine(std::string_view line);

/// True for a Netscape cookie line whose expiry lies before `now` (0 is a session cookie).
bool isExpiredNetscapeLine(std::string_view line, std::time_t now);

}  // namespace netdisk
