#include "json_answers.h"
#include "route_support.h"

namespace netdisk::sim {

using httplib::Request;
using httplib::Response;

void installTestRoutes(Simulator& sim, RecordingServer& server) {
  // ?account=NAME: that account's files (the first account's without it).
  const auto accountAsked = [&sim](const Request& req) -> Account& {
    return sim.accountOf(fieldValue(parseForm(rawQuery(req.target)), "account").value_or(""));
  };
  server.Get("/__state", [&sim, &server, accountAsked](const Request& req, Response& res) {
    std::lock_guard lock(sim.mutex);
    nlohmann::ordered_json state = accountAsked(req).stateJson();
    nlohmann::ordered_json refusals = nlohmann::ordered_json::object();
    for (const int errorNumber : {kErrnoTooFrequent, kErrnoBusy})
      refusals[std::to_string(errorNumber)] = sim.refusals[errorNumber];
    state["refusals"] = refusals;
    state["reading"] = server.reading();
    res.set_content(plainJson(state), kJsonType);
  });
  server.Get("/__requests", [&sim](const Request&, Response& res) {
    res.set_content(plainJson(sim.requests.toJson()), kJsonType);
  });
  // The recycle bin emptied, as the service does with entries older than ten days.
  server.Post("/__purge", [&sim, accountAsked](const Request& req, Response& res) {
    std::lock_guard lock(sim.mutex);
    accountAsked(req).purge();
    res.set_content(plainJson({{"ok", true}}), kJsonType);
  });
  // The simulator's time moved on, as if that much had passed: tasks due end, buckets refill.
  server.Post("/__clock", [&sim](const Request& req, Response& res) {
    long long ms = 0;
    if (!parseWhole(fieldValue(parseForm(rawQuery(req.target)), "advance_ms"), ms)) {
      res.status = 400;
      return;
    }
    {
      std::lock_guard lock(sim.mutex);
      sim.clock.advance(std::chrono::milliseconds(ms));
    }
    sim.settleTasks();
    res.set_content(plainJson({{"ok", true}}), kJsonType);
  });
  server.Post("/__reset", [&sim](const Request& req, Response& res) {
    const FormFields query = parseForm(rawQuery(req.target));
    sim.reset(fieldValue(query, "keep_sessions") == "1", RecordingServer::currentArrival());
    res.set_content(plainJson({{"ok", true}}), kJsonType);
  });
}

void installRoutes(Simulator& sim, RecordingServer& server) {
  installPageRoutes(sim, server);
  installSearchRoute(sim, server);
  installTaskRoutes(sim, server);
  installRecycleRoutes(sim, server);
  installTestRoutes(sim, server);
  // Tasks whose time is over end at the next request of any kind, as if in the background.
  server.set_pre_routing_handler([&sim](const Request&, Response&) {
    sim.settleTasks();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_error_handler([](const Request&, Response& res) {
    if (res.body.empty()) {
      res.set_content("<html><body><h1>" + std::to_string(res.status) + "</h1></body></html>",
                      kHtmlType);
    }
  });
}

}  // namespace netdisk::sim
