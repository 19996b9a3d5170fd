#include "page/page_server.h"

#include <httplib.h>

#include <atomic>
#include <optional>
#include <thread>
#include <utility>

#include "page/page_assets.h"
#include "page/page_guard.h"
#include "plan/rule_help.h"

namespace netdisk::page {
namespace {

using namespace std::chrono_literals;

// The most a request's body may hold: a pasted login, a rename table, a chain of rules.
constexpr std::size_t kMostBody = 4 * 1024 * 1024;

// The replace handler writes invalid UTF-8 as replacement characters instead of throwing inside a
// handler.
std::string dump(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void answerJson(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_content(dump(body), "application/json; charset=utf-8");
}

void answerError(httplib::Response& res, int status, const char* code, const char* message) {
  answerJson(res, status, {{"error", code}, {"message", message}});
}

}  // namespace

// Holds everything the routes capture through `this`, so it must outlive the server's threads;
// quit is atomic because a request thread sets it while the owner reads it.
struct PageServer::Impl {
  explicit Impl(PageOptions options) : app(std::move(options)) {}

  PageApp app;
  httplib::Server server;
  std::unique_ptr<PageGuard> guard;
  int port = 0;
  std::atomic<bool> quit{false};

  void route();
  bool guardRequest(const httplib::Request& req, httplib::Response& res);
  void post(const char* path, std::function<Reply(const nlohmann::json&)> handler);
};

// Returns true only when the request may go on to its route; every false leaves a complete
// response already set.
bool PageServer::Impl::guardRequest(const httplib::Request& req, httplib::Response& res) {
  const RequestFacts facts{req.method, req.get_header_value("Host"), req.get_header_value("Origin"),
                           req.get_header_value("Cookie"), req.get_header_value("X-CSRF-Token")};
  // The Host first: a page of another name (a DNS rebinding) learns nothing, not even whether
  // a token is good.
  if (!guard->hostAllowed(facts.host)) {
    answerError(res, 421, "host", "只接受发给 127.0.0.1 或 localhost 本端口的请求");
    return false;
  }
  // A token in the start address is exchanged for a session cookie. Returning false here marks the
  // request handled, so the 303 redirect to "/" is sent without reaching any route.
  if (req.path == "/" && req.has_param("token")) {
    if (!guard->redeem(req.get_param_value("token"))) {
      answerError(res, 401, "token", "这个地址已经用过或不对：请打开程序刚输出的地址");
      return false;
    }
    // The token is spent; the browser goes on to the page without it, holding the session.
    res.status = 303;
    res.set_header("Set-Cookie", guard->sessionCookie());
    res.set_header("Location", "/");
    return false;
  }
  // Any verdict other than NoSession or Forbidden lets the request through.
  const Verdict verdict = guard->check(facts);
  if (verdict == Verdict::NoSession) {
    answerError(res, 401, "session", "没有会话：请打开程序输出的地址（带 token 的那个）");
    return false;
  }
  if (verdict == Verdict::Forbidden) {
    answerError(res, 403, "forbidden", "请求不是来自本页面");
    return false;
  }
  return true;
}

void PageServer::Impl::post(const char* path, std::function<Reply(const nlohmann::json&)> handler) {
  server.Post(
      path, [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        // An empty body counts as an empty object, so actions such as stop or logout need no body.
        // Parsing without exceptions marks bad JSON as discarded, which gets a 400 before the
        // handler runs.
        nlohmann::json body = req.body.empty() ? nlohmann::json::object()
                                               : nlohmann::json::parse(req.body, nullptr, false);
        if (body.is_discarded()) return answerError(res, 400, "input", "请求不是有效的 JSON");
        const Reply reply = handler(body);
        answerJson(res, reply.status, reply.body);
      });
}

void PageServer::Impl::route() {
  // Maps the guard's answer onto httplib: Unhandled lets routing continue, Handled sends the
  // response the guard already set.
  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    return guardRequest(req, res) ? httplib::Server::HandlerResponse::Unhandled
                                  : httplib::Server::HandlerResponse::Handled;
  });
  server.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    res.set_header("Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("X-Frame-Options", "DENY");
    if (req.path.rfind("/api/", 0) == 0) res.set_header("Cache-Control", "no-store");
  });
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // Responses whose body a handler already wrote, such as an answerError 404, are kept; only
    // bare statuses get the generic JSON error.
    if (!res.body.empty()) return;
    const char* message = res.status == 404   ? "没有这个地址"
                          : res.status == 413 ? "请求太大"
                                              : "请求无法处理";
    answerError(res, res.status, "http", message);
  });

  // The pattern admits "/", "/app.css" and scripts named with lowercase letters and underscores
  // under /js/; a matching path with no asset still gets a 404.
  server.Get(R"(/|/app\.css|/js/[a-z_]+\.js)",
             [](const httplib::Request& req, httplib::Response& res) {
               const Asset* asset = findAsset(req.path);
               if (!asset) return answerError(res, 404, "http", "没有这个地址");
               res.set_content(std::string(asset->body), std::string(asset->type).c_str());
             });
  server.Get("/api/state", [this](const httplib::Request&, httplib::Response& res) {
    nlohmann::json state = app.state();
    // The CSRF token travels with the state, so the page gets it only after passing the guard.
    state["csrf"] = guard->csrfToken();
    answerJson(res, 200, state);
  });
  server.Get("/api/rows", [this](const httplib::Request& req, httplib::Response& res) {
    const auto number = [&](const char* name, std::size_t fallback) -> std::size_t {
      if (!req.has_param(name)) return fallback;
      try {
        // A missing or unparsable value uses the fallback; count is then capped, so count=5000
        // serves 1000 rows from "from".
        return std::stoul(req.get_param_value(name));
      } catch (...) {
        return fallback;
      }
    };
    answerJson(
        res, 200,
        app.view().rows(number("from", 0), std::min<std::size_t>(number("count", 100), 1000)));
  });
  server.Get("/api/help", [](const httplib::Request&, httplib::Response& res) {
    answerJson(res, 200, {{"rules", ruleSyntaxHelp()}});
  });
  server.Get("/api/history", [this](const httplib::Request&, httplib::Response& res) {
    answerJson(res, 200, app.history());
  });
  server.Get("/api/presets", [this](const httplib::Request&, httplib::Response& res) {
    const Reply reply = app.presets();
    answerJson(res, reply.status, reply.body);
  });
  server.Get("/api/export", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string csv = app.exportRun(req.get_param_value("run"));
    // An empty CSV is taken to mean the run is unknown.
    if (csv.empty()) return answerError(res, 404, "run", "没有这个操作记录");
    res.set_header("Content-Disposition", "attachment; filename=\"netdisk-batch.csv\"");
    res.set_content(csv, "text/csv; charset=utf-8");
  });
  // A page that connects first gets the state (as of an event) and then the events after it, on
  // one stream, so that nothing it shows is older than what it showed before; one that reconnects
  // gets what it missed, or the state again when that is no longer kept.
  server.Get("/api/events", [this](const httplib::Request& req, httplib::Response& res) {
    std::optional<std::uint64_t> since;
    try {
      if (req.has_header("Last-Event-ID"))
        since = std::stoull(req.get_header_value("Last-Event-ID"));
    } catch (...) {
    }
    const bool stateFirst = !since || !app.events().keptAfter(*since);
    res.set_chunked_content_provider(
        "text/event-stream", [this, last = since.value_or(0), first = stateFirst](
                                 std::size_t, httplib::DataSink& sink) mutable {
          // The first call sends the full state as an event and takes its event number as the
          // point to continue from, so later calls send only events after it.
          if (std::exchange(first, false)) {
            nlohmann::json state = app.state();
            state["csrf"] = guard->csrfToken();
            last = state["event"].get<std::uint64_t>();
            const std::string text = PageEvents::streamText({{last, "state", dump(state)}});
            return sink.write(text.data(), text.size());
          }
          // Waits up to 15 seconds for new events; this keeps a pool thread busy for each open
          // stream.
          const std::vector<PageEvent> events = app.events().after(last, 15s);
          // Once the event log is closed, as stop() does, the stream ends instead of waiting
          // again.
          if (app.events().closed()) {
            sink.done();
            return false;
          }
          if (!events.empty()) last = events.back().id;
          const std::string text =
              events.empty() ? std::string(": still here\n\n") : PageEvents::streamText(events);
          return sink.write(text.data(), text.size());
        });
  });

  post("/api/login", [this](const nlohmann::json& body) { return app.login(body); });
  post("/api/logout", [this](const nlohmann::json&) { return app.logout(); });
  post("/api/search", [this](const nlohmann::json& body) { return app.search(body); });
  post("/api/preview", [this](const nlohmann::json& body) { return app.preview(body); });
  post("/api/run", [this](const nlohmann::json& body) { return app.run(body); });
  post("/api/stop", [this](const nlohmann::json&) { return app.stop(); });
  post("/api/answer", [this](const nlohmann::json& body) { return app.answer(body); });
  post("/api/select", [this](const nlohmann::json& body) { return app.select(body); });
  post("/api/presets/save", [this](const nlohmann::json& body) { return app.savePreset(body); });
  post("/api/presets/delete",
       [this](const nlohmann::json& body) { return app.deletePreset(body); });
  post("/api/arrange", [this](const nlohmann::json& body) { return app.arrange(body); });
  post("/api/folders", [this](const nlohmann::json& body) { return app.folders(body); });
  for (const char* action : {"undo", "retry", "resume"})
    post((std::string("/api/") + action).c_str(),
         [this, action = std::string(action)](const nlohmann::json& body) {
           return app.replay(action, body);
         });
  post("/api/quit", [this](const nlohmann::json&) {
    quit = true;  // the server's owner ends it, once this is answered
    return Reply{};
  });
}

PageServer::PageServer(PageOptions options) : m_impl(std::make_unique<Impl>(std::move(options))) {
  // Up to 16 requests are handled at once, open event streams included.
  m_impl->server.new_task_queue = [] { return new httplib::ThreadPool(16); };
  // Bodies over 4 MiB are refused by httplib with 413, which the error handler words.
  m_impl->server.set_payload_max_length(kMostBody);
  m_impl->server.set_read_timeout(10, 0);
  m_impl->server.set_keep_alive_max_count(1000);
}

PageServer::~PageServer() { stop(); }

bool PageServer::bind(int port, std::string& why) {
  // Port 0 lets the system pick a free port and returns it; a fixed port that binds yields itself.
  // Any failure gives -1, caught by bound <= 0.
  const int bound = port == 0 ? m_impl->server.bind_to_any_port("127.0.0.1")
                              : (m_impl->server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    why = "cannot listen on 127.0.0.1:" + std::to_string(port);
    return false;
  }
  m_impl->port = bound;
  // The guard is made for the port actually bound, since the Host check accepts this port only.
  m_impl->guard = std::make_unique<PageGuard>(bound);
  if (!m_impl->guard->valid()) {
    why = "the operating system gave no random bytes for the page's token";
    return false;
  }
  // Routes are installed only after the guard exists, because the pre-routing hook dereferences
  // it.
  m_impl->route();
  return true;
}

std::string PageServer::startAddress() const {
  return m_impl->guard ? m_impl->guard->startAddress() : std::string();
}

void PageServer::serve() { m_impl->server.listen_after_bind(); }

bool PageServer::quitAsked() const { return m_impl && m_impl->quit; }

void PageServer::finish(const std::function<bool()>& abortAsked) {
  if (!m_impl) return;
  // The app decides how to stop its command before the server stops, so the command's last events
  // can still go out.
  m_impl->app.finish(abortAsked);
  stop();
}

void PageServer::stop() {
  if (!m_impl) return;
  // The app is closed first, then the event log, so streams waiting in after() see closed() and
  // end before the server stops.
  m_impl->app.close();
  m_impl->app.events().close();
  m_impl->server.stop();
}

}  // namespace netdisk::page
