#pragma once

#include <fstream>
#include <string>

#include "support/sim_process.h"
#include "web/cookie_store.h"

namespace netdisk::testing {

/// Logs in to `sim` and writes the login as a browser's exporter would (a Netscape cookie file
/// in the simulator's folder); the request log is cleared afterwards. Gives the file's path.
inline std::string cookieFileFor(const SimProcess& sim) {
  const std::string cookie = sim.loginCookie();
  CookieStore store;
  for (size_t begin = 0; begin < cookie.size();) {
    size_t end = cookie.find("; ", begin);
    if (end == std::string::npos) end = cookie.size();
    store.addSetCookie(sim.baseUrl() + "/", cookie.substr(begin, end - begin) + "; Path=/");
    begin = end + 2;
  }
  const std::string path = sim.tempDir() + "/cookies.txt";
  std::ofstream file(path);
  for (const std::string& line : store.netscapeLines()) file << line << "\n";
  sim.reset(/*keepSessions=*/true);
  return path;
}

}  // namespace netdisk::testing
