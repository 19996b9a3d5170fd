#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "web/cookie_lines.h"

namespace netdisk {

/// What a pasted or uploaded login is: the cookies it holds, or why it holds none.
struct CookieText {
  std::vector<SetCookieExport> cookies;  // each as `addSetCookie` takes it
  std::string error;                     // in Chinese (UTF-8); empty when cookies were read
};

/// Reads a login given as text: a Netscape cookie file (tab-separated lines; "#HttpOnly_" lines
/// kept, other "#" lines and blank ones skipped), or a Cookie header ("Cookie: BDUSS=…;
/// STOKEN=…", the "Cookie:" optional) whose cookies belong to `webUrl`. A line that is neither,
/// a text without a cookie, and one whose cookies have all expired are errors, and nothing is
/// read then.
CookieText readCookieText(std::string_view text, const std::string& webUrl);

}  // namespace netdisk
