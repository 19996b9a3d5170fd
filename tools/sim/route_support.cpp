/*
 * Shared helpers for the routes: answer shapes (redirects and service-style JSON), the guarded
 * wrapper that adds latency and injected faults before a handler runs, the session check the API
 * routes make, and a strict decimal reader for query numbers.
 */
#include "route_support.h"

#include <chrono>
#include <thread>

#include "json_answers.h"

namespace netdisk::sim {

using httplib::Request;
using httplib::Response;

void redirect(Response& res, const std::string& location) {
  res.status = 302;
  res.set_header("Location", location);
  res.set_content("", kHtmlType);
}

void answerJson(Response& res, const nlohmann::ordered_json& value) {
  res.set_content(serviceJson(value), kJsonType);
}

httplib::Server::Handler guarded(Simulator& sim, bool isPage, httplib::Server::Handler handler) {
  return [&sim, isPage, handler = std::move(handler)](const Request& req, Response& res) {
    // The delay applies to every guarded request, before the fault draw and the handler.
    if (sim.options.latencyMs > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(sim.options.latencyMs));
    }
    // Pages draw faults only with failPages; API routes always may.
    const bool eligible = !isPage || sim.options.failPages;
    if (eligible && sim.faults.draw()) {
      ExchangeControl& control = RecordingServer::current();
      switch (sim.options.failKind) {
        // A 500 or garbage fault answers in place of the handler, which is then not called.
        case FailKind::Status500:
          res.status = 500;
          res.set_content("<html><body><h1>500 Internal Server Error</h1></body></html>",
                          kHtmlType);
          control.note = "(fault: 500)";
          return;
        case FailKind::Garbage:
          res.set_content(sim.faults.garbage(), kJsonType);
          control.note = "(fault: garbage)";
          return;
        // Drop and Truncate still run the handler; they only mark how its answer will leave the
        // connection.
        case FailKind::Drop:
          control.cut = ExchangeControl::Cut::Drop;
          break;
        case FailKind::Truncate:
          control.cut = ExchangeControl::Cut::Truncate;
          break;
      }
    }
    handler(req, res);
  };
}

const Session* apiSession(Simulator& sim, const Request& req, const FormFields& query,
                          int& refusal) {
  // The refusal starts as -6 and changes only for an expired token or the rate limit; the rate
  // check comes last, so a token is taken only by a request that passed every other check.
  refusal = kErrnoSession;
  const Session* s =
      sim.sessions.use(req.get_header_value("Cookie"), sim.options.expireSessionAfter);
  if (s == nullptr) return nullptr;
  if (fieldValue(query, "bdstoken") != s->bdstoken) return nullptr;
  if (fieldValue(query, "app_id") != sim.options.appId) return nullptr;
  if (!sim.sessions.useToken(*s, sim.options.tokenExpiresAfter)) {
    refusal = kErrnoPageExpired;
    return nullptr;
  }
  if (!sim.rateLimit.take(sim.clock.now())) {
    refusal = kErrnoTooFrequent;
    ++sim.refusals[kErrnoTooFrequent];
    return nullptr;
  }
  return s;
}

bool parseWhole(const std::optional<std::string>& text, long long& out) {
  // At most 18 digits keeps the value below 10^18, under the long long limit, so it cannot
  // overflow; signs, blanks and empty text are refused.
  if (!text || text->empty() || text->size() > 18) return false;
  out = 0;
  for (const char c : *text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

}  // namespace netdisk::sim
