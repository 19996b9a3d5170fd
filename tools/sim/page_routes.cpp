// The login form, the home page and the prefetch script.
#include <ctime>

#include "pages.h"
#include "route_support.h"

namespace netdisk::sim {

using httplib::Request;
using httplib::Response;

namespace {

// Thirty days in seconds (30 × 86400 = 2592000); both the Expires date and the Max-Age of the
// login cookies come from it, so the two always agree.
constexpr long kCookieSeconds = 30L * 86400;

// "Sat, 11 Jan 2025 18:00:00 GMT", kCookieSeconds from now.
std::string cookieExpiry() {
  // The time is broken down with gmtime_r because a cookie date must be in GMT; the 64-byte buffer
  // holds the formatted date with room to spare.
  const std::time_t at = std::time(nullptr) + kCookieSeconds;
  std::tm utc{};
  gmtime_r(&at, &utc);
  char buf[64];
  std::strftime(buf, sizeof(buf), "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return buf;
}

}  // namespace

void installPageRoutes(Simulator& sim, RecordingServer& server) {
  // The root answers the login form, or sends a visitor whose Cookie names a live session on to
  // the home page, checking it with the session-expiry option.
  server.Get("/", guarded(sim, true, [&sim](const Request& req, Response& res) {
               std::lock_guard lock(sim.mutex);
               if (sim.sessions.use(req.get_header_value("Cookie"),
                                    sim.options.expireSessionAfter) != nullptr) {
                 return redirect(res, "/disk/home");
               }
               res.set_content(loginPage(false, ""), kHtmlType);
             }));
  server.Post(
      "/login", guarded(sim, true, [&sim](const Request& req, Response& res) {
        const FormFields form = parseForm(req.body);
        const std::string user = fieldValue(form, "username").value_or("");
        const std::string pass = fieldValue(form, "password").value_or("");
        bool known = false;
        // Every configured account is compared, without stopping at the first match; the accounts
        // are read from the options before the mutex is taken.
        for (const auto& [u, p] : sim.options.accounts) known = known || (u == user && p == pass);
        // A refused login shows the form again with the error line and the typed name filled back
        // in, and sets no cookie.
        if (!known) {
          RecordingServer::current().note = "login refused for '" + user + "'";
          return res.set_content(loginPage(true, user), kHtmlType);
        }
        std::lock_guard lock(sim.mutex);
        const std::string cookie = sim.sessions.open(user);
        const Session* s = sim.sessions.find(cookie);
        // Lasting cookies, as the service sets them: a login outlives the browser.
        const std::string lasting = "; Expires=" + cookieExpiry() +
                                    "; Max-Age=" + std::to_string(kCookieSeconds) + "; Path=/";
        // Two cookies are set: the session cookie marked HttpOnly, and a second carrying the
        // session's stoken without HttpOnly, so page scripts can read it.
        res.set_header("Set-Cookie",
                       std::string(kSessionCookie) + "=" + cookie + lasting + "; HttpOnly");
        res.set_header("Set-Cookie", std::string(kScriptCookie) + "=" + s->stoken + lasting);
        RecordingServer::current().note = "login '" + user + "' bdstoken=" + s->bdstoken;
        redirect(res, "/disk/home");
      }));
  server.Get(
      R"(/disk/home(#.*)?)", guarded(sim, true, [&sim](const Request& req, Response& res) {
        std::lock_guard lock(sim.mutex);
        const Session* s =
            sim.sessions.use(req.get_header_value("Cookie"), sim.options.expireSessionAfter);
        // Without a live session the browser goes back to the login form.
        if (s == nullptr) return redirect(res, "/");
        // The page comes with a fresh token once the old one has expired.
        if (sim.options.tokenExpiresAfter > 0 && s->tokenUses >= sim.options.tokenExpiresAfter) {
          sim.sessions.renewToken(*s);
        }
        res.set_content(homePage(s->bdstoken, s->user), kHtmlType);
      }));
  server.Get("/box-static/disk-system-cdn/js/prefetch_5b01cf1.js",
             guarded(sim, true, [&sim](const Request&, Response& res) {
               res.set_content(prefetchScript(sim.options.appId),
                               "application/javascript; charset=utf-8");
             }));
}

}  // namespace netdisk::sim
