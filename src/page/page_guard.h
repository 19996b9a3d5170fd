#pragma once

#include <mutex>
#include <string>
#include <string_view>

// Who may use the page: only the browser the program sent to its own address. A one-time start
// token is exchanged for a session cookie; every request must come to the loopback address by
// name and port, carry the cookie, and a POST also the page's own origin and CSRF token.
namespace netdisk::page {

/// What a request says about itself, as far as the guard looks.
struct RequestFacts {
  std::string method;  // GET, POST, ...
  std::string host;    // the Host header
  std::string origin;  // the Origin header; empty when none
  std::string cookie;  // the Cookie header
  std::string csrf;    // the X-CSRF-Token header
};

enum class Verdict {
  Pass,
  WrongHost,  // 421: not addressed as 127.0.0.1:PORT or localhost:PORT
  NoSession,  // 401: no (or a wrong) session cookie
  Forbidden,  // 403: a POST without the page's origin or CSRF token
};

/// The HTTP status of a verdict other than Pass.
int statusOf(Verdict verdict);

class PageGuard {
 public:
  /// Makes the secrets from the operating system's random generator; `valid()` is false when
  /// it gave none.
  explicit PageGuard(int port);

  bool valid() const { return !m_startToken.empty(); }
  /// The token of the address printed at start: good for one exchange.
  const std::string& startToken() const { return m_startToken; }
  /// The token the page echoes in X-CSRF-Token.
  const std::string& csrfToken() const { return m_csrf; }
  /// The address to open: http://127.0.0.1:PORT/?token=T
  std::string startAddress() const;
  /// The Set-Cookie value that starts the session: HttpOnly, SameSite=Strict, named with the
  /// port.
  std::string sessionCookie() const;

  /// Whether the Host header names this server (checked before anything else).
  bool hostAllowed(std::string_view host) const;
  /// Exchanges the start token for the session: true once, for the right token.
  bool redeem(std::string_view token);
  /// The verdict on a request (the start token's exchange aside).
  Verdict check(const RequestFacts& request) const;

 private:
  bool hasSession(std::string_view cookieHeader) const;

  int m_port;
  std::string m_startToken;
  std::string m_session;
  std::string m_csrf;
  mutable std::mutex m_mutex;
  bool m_redeemed = false;
};

/// Equal texts compared in time that does not depend on where they differ.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace netdisk::page
