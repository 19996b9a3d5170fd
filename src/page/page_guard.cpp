/*
 * Guards the local page with three random secrets made once per run: a start token redeemable
 * once, a session cookie named with the port, and a CSRF token. check tests Host, then the cookie,
 * then, for any method but GET and HEAD, Origin and the CSRF header, and statusOf maps each
 * refusal to a status.
 */
#include "page/page_guard.h"

#include "platform/platform.h"

namespace netdisk::page {
namespace {

// 128 bits (16 bytes) of the OS's generator as 32 hex digits; empty when it gave none.
std::string secret(std::size_t bytes) {
  const std::string random = platform::randomBytes(bytes);
  // A short or failed read gives an empty text, which leaves the guard invalid in the constructor.
  if (random.size() != bytes) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char byte : random) {
    // Each byte becomes two lowercase hex digits, high nibble first: 0x3f gives "3f".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

int statusOf(Verdict verdict) {
  switch (verdict) {
    case Verdict::WrongHost:
      return 421;
    case Verdict::NoSession:
      return 401;
    case Verdict::Forbidden:
      return 403;
    case Verdict::Pass:
      break;
  }
  return 200;
}

bool sameSecret(std::string_view a, std::string_view b) {
  // Only the length can show in the timing; every byte's XOR is ORed in, so the loop never stops
  // early at a difference.
  if (a.size() != b.size()) return false;
  unsigned char differs = 0;
  for (std::size_t i = 0; i < a.size(); ++i) differs |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differs == 0;
}

PageGuard::PageGuard(int port) : m_port(port) {
  std::string token = secret(16), session = secret(32), csrf = secret(16);
  // All three or none: if any read failed, every secret stays empty and valid() is false, so check
  // answers NoSession and redeem refuses.
  if (token.empty() || session.empty() || csrf.empty()) return;
  m_startToken = std::move(token);
  m_session = std::move(session);
  m_csrf = std::move(csrf);
}

std::string PageGuard::startAddress() const {
  return "http://127.0.0.1:" + std::to_string(m_port) + "/?token=" + m_startToken;
}

std::string PageGuard::sessionCookie() const {
  return "netdisk_batch_" + std::to_string(m_port) + "=" + m_session +
         "; Path=/; HttpOnly; SameSite=Strict";
}

bool PageGuard::hostAllowed(std::string_view host) const {
  const std::string port = ":" + std::to_string(m_port);
  return host == "127.0.0.1" + port || host == "localhost" + port;
}

bool PageGuard::redeem(std::string_view token) {
  std::lock_guard lock(m_mutex);
  // Under the mutex, concurrent requests cannot both redeem; only the first right token wins.
  if (m_redeemed || !valid() || !sameSecret(token, m_startToken)) return false;
  m_redeemed = true;
  return true;
}

bool PageGuard::hasSession(std::string_view header) const {
  const std::string name = "netdisk_batch_" + std::to_string(m_port);
  while (!header.empty()) {
    // Walks the header pair by pair, split at ';' and trimmed of spaces and tabs, passing when any
    // pair has this port's name and the session value.
    const std::size_t end = header.find(';');
    const std::string_view pair = trimmed(header.substr(0, end));
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name &&
        sameSecret(pair.substr(equals + 1), m_session))
      return true;
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return false;
}

Verdict PageGuard::check(const RequestFacts& request) const {
  if (!hostAllowed(request.host)) return Verdict::WrongHost;
  if (!valid() || !hasSession(request.cookie)) return Verdict::NoSession;
  if (request.method == "GET" || request.method == "HEAD") return Verdict::Pass;
  // Anything that may change something comes from the page itself: its origin, and the token
  // only the page's script has read.
  const std::string host = request.host;
  if (request.origin != "http://" + host || !sameSecret(request.csrf, m_csrf))
    return Verdict::Forbidden;
  return Verdict::Pass;
}

}  // namespace netdisk::page
