#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "support/sim_login.h"
#include "support/sim_process.h"

namespace netdisk::testing {

/// Logs in to `sim` and writes the login as a browser's exporter would (a Netscape cookie file
/// in the simulator's folder, readable by its owner only); the request log is cleared
/// afterwards. Gives the file's path.
inline std::string cookieFileFor(const SimProcess& sim, const std::string& user = "demo",
                                 const std::string& password = "demo") {
  CookieStore store;
  addLoginCookies(store, sim.baseUrl(), sim.loginCookie(user, password));
  const std::string path = sim.tempDir() + "/cookies-" + user + ".txt";
  {
    std::ofstream file(path);
    for (const std::string& line : store.netscapeLines()) file << line << "\n";
  }
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  sim.reset(/*keepSessions=*/true);
  return path;
}

}  // namespace netdisk::testing
