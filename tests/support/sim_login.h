#pragma once

#include <string>

#include "web/cookie_store.h"

namespace netdisk::testing {

/// Puts the cookies of a Cookie header value ("BDUSS=...; STOKEN=...") that `baseUrl` set at a
/// login into `store`, as the browser's login leaves them.
inline void addLoginCookies(CookieStore& store, const std::string& baseUrl,
                            const std::string& cookieHeader) {
  for (size_t begin = 0; begin < cookieHeader.size();) {
    size_t end = cookieHeader.find("; ", begin);
    if (end == std::string::npos) end = cookieHeader.size();
    store.addSetCookie(baseUrl + "/", cookieHeader.substr(begin, end - begin) + "; Path=/");
    begin = end + 2;
  }
}

}  // namespace netdisk::testing
