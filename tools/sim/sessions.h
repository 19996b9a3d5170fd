#pragma once

#include <map>
#include <random>
#include <string>
#include <string_view>

namespace netdisk::sim {

inline constexpr const char* kSessionCookie = "BDUSS";
inline constexpr const char* kScriptCookie = "STOKEN";

struct Session {
  std::string user;
  std::string bdstoken;  // 32 hex digits, new for every login
  std::string stoken;
  int uses = 0;
  int tokenUses = 0;  // API requests served with the current bdstoken
};

/// The logged-in sessions, keyed by the session cookie. Not thread-safe: the simulator's
/// mutex guards it.
class Sessions {
 public:
  Sessions();

  /// Opens a session for a user; gives the session cookie's value.
  std::string open(const std::string& user);

  /// The session named by a Cookie header, counting one use; null when unknown or expired
  /// (a session serves `expireAfter` requests when that is above 0).
  const Session* use(std::string_view cookieHeader, int expireAfter);

  const Session* find(const std::string& cookieValue) const;

  /// A new bdstoken for the session (the home page gives one when the old has expired).
  void renewToken(const Session& session);
  /// Counts one API request with the session's bdstoken; false once it has served `limit`.
  bool useToken(const Session& session, int limit);

  void clear();

 private:
  std::string randomHex(size_t digits);

  std::mt19937_64 rng_;
  std::map<std::string, Session> sessions_;
};

}  // namespace netdisk::sim
