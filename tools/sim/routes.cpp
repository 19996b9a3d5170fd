#include <chrono>
#include <thread>

#include "form_decoding.h"
#include "json_answers.h"
#include "name_rules.h"
#include "pages.h"
#include "simulator.h"

namespace netdisk::sim {
namespace {

using httplib::Request;
using httplib::Response;
using Handler = httplib::Server::Handler;

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kHtmlType = "text/html; charset=utf-8";
constexpr int kErrnoSession = -6;
constexpr int kErrnoParams = 2;
constexpr int kErrnoTooFrequent = 31034;

void redirect(Response& res, const std::string& location) {
  res.status = 302;
  res.set_header("Location", location);
  res.set_content("", kHtmlType);
}

void answerJson(Response& res, const nlohmann::ordered_json& value) {
  res.set_content(serviceJson(value), kJsonType);
}

// Wraps a route with the latency and fault options.
Handler guarded(Simulator& sim, bool isPage, Handler handler) {
  return [&sim, isPage, handler = std::move(handler)](const Request& req, Response& res) {
    if (sim.options.latencyMs > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(sim.options.latencyMs));
    }
    const bool eligible = !isPage || sim.options.failPages;
    if (eligible && sim.faults.draw()) {
      ExchangeControl& control = RecordingServer::current();
      switch (sim.options.failKind) {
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

// The session of a request whose query carries the right bdstoken and app_id; else null.
const Session* apiSession(Simulator& sim, const Request& req, const FormFields& query) {
  const Session* s =
      sim.sessions.use(req.get_header_value("Cookie"), sim.options.expireSessionAfter);
  if (s == nullptr) return nullptr;
  if (fieldValue(query, "bdstoken") != s->bdstoken) return nullptr;
  if (fieldValue(query, "app_id") != sim.options.appId) return nullptr;
  return s;
}

bool parseWhole(const std::optional<std::string>& text, long long& out) {
  if (!text || text->empty() || text->size() > 18) return false;
  out = 0;
  for (const char c : *text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

void pageRoutes(Simulator& sim, RecordingServer& server) {
  server.Get("/", guarded(sim, true, [&sim](const Request& req, Response& res) {
               std::lock_guard lock(sim.mutex);
               if (sim.sessions.use(req.get_header_value("Cookie"),
                                    sim.options.expireSessionAfter) != nullptr) {
                 return redirect(res, "/disk/home");
               }
               res.set_content(loginPage(false, ""), kHtmlType);
             }));
  server.Post("/login", guarded(sim, true, [&sim](const Request& req, Response& res) {
                const FormFields form = parseForm(req.body);
                const std::string user = fieldValue(form, "username").value_or("");
                const std::string pass = fieldValue(form, "password").value_or("");
                bool known = false;
                for (const auto& [u, p] : sim.options.accounts)
                  known = known || (u == user && p == pass);
                if (!known) {
                  RecordingServer::current().note = "login refused for '" + user + "'";
                  return res.set_content(loginPage(true, user), kHtmlType);
                }
                std::lock_guard lock(sim.mutex);
                const std::string cookie = sim.sessions.open(user);
                const Session* s = sim.sessions.find(cookie);
                res.set_header("Set-Cookie",
                               std::string(kSessionCookie) + "=" + cookie + "; Path=/; HttpOnly");
                res.set_header("Set-Cookie",
                               std::string(kScriptCookie) + "=" + s->stoken + "; Path=/");
                RecordingServer::current().note = "login '" + user + "' bdstoken=" + s->bdstoken;
                redirect(res, "/disk/home");
              }));
  server.Get(R"(/disk/home(#.*)?)", guarded(sim, true, [&sim](const Request& req, Response& res) {
               std::lock_guard lock(sim.mutex);
               const Session* s =
                   sim.sessions.use(req.get_header_value("Cookie"), sim.options.expireSessionAfter);
               if (s == nullptr) return redirect(res, "/");
               res.set_content(homePage(s->bdstoken, s->user), kHtmlType);
             }));
  server.Get("/box-static/disk-system-cdn/js/prefetch_5b01cf1.js",
             guarded(sim, true, [&sim](const Request&, Response& res) {
               res.set_content(prefetchScript(sim.options.appId),
                               "application/javascript; charset=utf-8");
             }));
}

void searchRoute(Simulator& sim, RecordingServer& server) {
  server.Get("/api/search", guarded(sim, false, [&sim](const Request& req, Response& res) {
               const FormFields query = parseForm(rawQuery(req.target));
               const std::uint64_t requestId = sim.nextRequestId();
               std::lock_guard lock(sim.mutex);
               if (apiSession(sim, req, query) == nullptr) {
                 return answerJson(res, errnoAnswer(kErrnoSession, requestId));
               }
               const std::string key = fieldValue(query, "key").value_or("");
               if (key.empty()) return answerJson(res, errnoAnswer(kErrnoParams, requestId));
               long long page = 1;
               long long num = 100;
               if (!parseWhole(fieldValue(query, "page"), page) || page < 1) page = 1;
               if (!parseWhole(fieldValue(query, "num"), num) || num < 1) num = 100;
               num = std::min(num, 1000LL);

               const auto found = sim.account.search(key);
               nlohmann::ordered_json list = nlohmann::ordered_json::array();
               const long long first = (page - 1) * num;
               const long long total = static_cast<long long>(found.size());
               for (long long i = first; i < std::min(total, first + num); ++i) {
                 list.push_back(searchItem(*found[static_cast<size_t>(i)]));
               }
               RecordingServer::current().note = "key '" + key + "' page " + std::to_string(page) +
                                                 ": " + std::to_string(list.size()) + " of " +
                                                 std::to_string(total);
               nlohmann::ordered_json answer;
               answer["errno"] = 0;
               answer["list"] = std::move(list);
               answer["has_more"] = first + num < total ? 1 : 0;
               answer["request_id"] = requestId;
               answerJson(res, answer);
             }));
}

// A rename list is [{"path":..,"newname":..},..]; a delete list is ["path",..]; neither empty.
bool checkFileList(const nlohmann::json& list, TaskKind kind) {
  if (!list.is_array() || list.empty()) return false;
  for (const auto& item : list) {
    if (kind == TaskKind::Delete && !item.is_string()) return false;
    if (kind == TaskKind::Rename &&
        (!item.is_object() || !item.contains("path") || !item["path"].is_string() ||
         !item.contains("newname") || !item["newname"].is_string())) {
      return false;
    }
  }
  return true;
}

std::string describeList(const nlohmann::json& list, TaskKind kind) {
  if (kind == TaskKind::Delete) {
    std::string paths = list.dump();
    if (paths.size() > 300) paths = paths.substr(0, 300) + "...";
    return "delete (" + std::to_string(list.size()) + ") " + paths;
  }
  std::string text = "rename";
  for (const auto& item : list) {
    text += " " + item["path"].get<std::string>() + " -> " + item["newname"].get<std::string>();
  }
  return text;
}

void fileManagerRoutes(Simulator& sim, RecordingServer& server) {
  server.Post("/api/filemanager", guarded(sim, false, [&sim](const Request& req, Response& res) {
                const FormFields query = parseForm(rawQuery(req.target));
                const std::uint64_t requestId = sim.nextRequestId();
                ExchangeControl& control = RecordingServer::current();
                std::lock_guard lock(sim.mutex);
                if (apiSession(sim, req, query) == nullptr) {
                  return answerJson(res, errnoAnswer(kErrnoSession, requestId));
                }
                const std::string opera = fieldValue(query, "opera").value_or("");
                const TaskKind kind = opera == "delete" ? TaskKind::Delete : TaskKind::Rename;
                const auto fileList = fieldValue(parseForm(req.body), "filelist");
                nlohmann::json list = fileList ? nlohmann::json::parse(*fileList, nullptr, false)
                                               : nlohmann::json(nlohmann::json::value_t::discarded);
                if ((opera != "rename" && opera != "delete") || list.is_discarded() ||
                    !checkFileList(list, kind)) {
                  control.note = "refused: bad opera or filelist";
                  return answerJson(res, errnoAnswer(kErrnoParams, requestId));
                }
                const auto now = std::chrono::steady_clock::now();
                if (sim.options.minIntervalMs > 0 && sim.lastSubmit &&
                    now - *sim.lastSubmit < std::chrono::milliseconds(sim.options.minIntervalMs)) {
                  control.note = "refused: too frequent";
                  return answerJson(res, errnoAnswer(kErrnoTooFrequent, requestId));
                }
                sim.lastSubmit = now;
                const std::string description = describeList(list, kind);
                const std::uint64_t taskId = sim.tasks.submit(kind, std::move(list));
                control.note = "task " + std::to_string(taskId) + " " + description;
                nlohmann::ordered_json answer;
                answer["errno"] = 0;
                answer["info"] = nlohmann::ordered_json::array();
                answer["request_id"] = requestId;
                answer["taskid"] = taskId;
                answerJson(res, answer);
              }));
  const Handler taskQuery = [&sim](const Request& req, Response& res) {
    const FormFields query = parseForm(rawQuery(req.target));
    const std::uint64_t requestId = sim.nextRequestId();
    std::lock_guard lock(sim.mutex);
    if (apiSession(sim, req, query) == nullptr) {
      return answerJson(res, errnoAnswer(kErrnoSession, requestId));
    }
    long long id = 0;
    const TaskAnswer task =
        parseWhole(fieldValue(query, "taskid"), id)
            ? sim.tasks.query(static_cast<std::uint64_t>(id), sim.account, sim.options)
            : TaskAnswer{};
    if (!task.known) return answerJson(res, errnoAnswer(kErrnoParams, requestId));
    nlohmann::ordered_json answer;
    answer["errno"] = 0;
    answer["request_id"] = requestId;
    answer["status"] = task.status;
    if (task.status == "failed") answer["task_errno"] = task.taskErrno;
    RecordingServer::current().note =
        "task " + std::to_string(id) + " " + task.status +
        (task.status == "failed" ? " task_errno=" + std::to_string(task.taskErrno) : "") +
        (task.endedNow ? " (ended now)" : "");
    answerJson(res, answer);
  };
  server.Post("/share/taskquery", guarded(sim, false, taskQuery));
  server.Get("/share/taskquery", guarded(sim, false, taskQuery));
  server.Post("/api/report/user", guarded(sim, false, [](const Request&, Response& res) {
                answerJson(res, {{"errno", 0}});
              }));
}

void testRoutes(Simulator& sim, RecordingServer& server) {
  server.Get("/__state", [&sim](const Request&, Response& res) {
    std::lock_guard lock(sim.mutex);
    res.set_content(plainJson(sim.account.stateJson()), kJsonType);
  });
  server.Get("/__requests", [&sim](const Request&, Response& res) {
    res.set_content(plainJson(sim.requests.toJson()), kJsonType);
  });
  server.Post("/__reset", [&sim](const Request& req, Response& res) {
    const FormFields query = parseForm(rawQuery(req.target));
    sim.reset(fieldValue(query, "keep_sessions") == "1");
    res.set_content(plainJson({{"ok", true}}), kJsonType);
  });
}

}  // namespace

void installRoutes(Simulator& sim, RecordingServer& server) {
  pageRoutes(sim, server);
  searchRoute(sim, server);
  fileManagerRoutes(sim, server);
  testRoutes(sim, server);
  server.set_error_handler([](const Request&, Response& res) {
    if (res.body.empty()) {
      res.set_content("<html><body><h1>" + std::to_string(res.status) + "</h1></body></html>",
                      kHtmlType);
    }
  });
}

}  // namespace netdisk::sim
