// The file manager, the task query and the report.
#include <chrono>

#include "json_answers.h"
#include "route_support.h"

namespace netdisk::sim {

using httplib::Request;
using httplib::Response;
using Handler = httplib::Server::Handler;

namespace {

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

}  // namespace

void installTaskRoutes(Simulator& sim, RecordingServer& server) {
  server.Post(
      "/api/filemanager", guarded(sim, false, [&sim](const Request& req, Response& res) {
        const FormFields query = parseForm(rawQuery(req.target));
        const std::uint64_t requestId = sim.nextRequestId();
        ExchangeControl& control = RecordingServer::current();
        std::lock_guard lock(sim.mutex);
        int refusal = 0;
        const Session* session = apiSession(sim, req, query, refusal);
        if (session == nullptr) return answerJson(res, errnoAnswer(refusal, requestId));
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
        const auto refuse = [&](int errorNumber, const char* why) {
          control.note = std::string("refused: ") + why;
          answerJson(res, errnoAnswer(errorNumber, requestId));
        };
        if (list.size() > static_cast<size_t>(sim.options.maxFilesPerTask))
          return refuse(kErrnoTooMany, "too many files");
        if (kind == TaskKind::Delete && sim.options.verifyDeletes)
          return refuse(kErrnoVerify, "verification needed");
        if (sim.options.busyWhileRunning &&
            sim.tasks.anyUnfinished(session->user, sim.clock.now(), sim.accounts, sim.options)) {
          ++sim.refusals[kErrnoBusy];
          return refuse(kErrnoBusy, "another task is running");
        }
        const auto now = sim.clock.now();
        if (sim.options.minIntervalMs > 0 && sim.lastSubmit &&
            now - *sim.lastSubmit < std::chrono::milliseconds(sim.options.minIntervalMs)) {
          control.note = "refused: too frequent";
          ++sim.refusals[kErrnoTooFrequent];
          return answerJson(res, errnoAnswer(kErrnoTooFrequent, requestId));
        }
        sim.lastSubmit = now;
        const std::string description = describeList(list, kind);
        const std::uint64_t taskId =
            sim.tasks.submit(kind, std::move(list), session->user, sim.clock.now());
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
    int refusal = 0;
    const Session* session = apiSession(sim, req, query, refusal);
    if (session == nullptr) return answerJson(res, errnoAnswer(refusal, requestId));
    long long id = 0;
    const TaskAnswer task = parseWhole(fieldValue(query, "taskid"), id)
                                ? sim.tasks.query(static_cast<std::uint64_t>(id), session->user,
                                                  sim.clock.now(), sim.accounts, sim.options)
                                : TaskAnswer{};
    if (!task.known) return answerJson(res, errnoAnswer(kErrnoParams, requestId));
    nlohmann::ordered_json answer;
    answer["errno"] = 0;
    answer["request_id"] = requestId;
    answer["status"] = task.status;
    answer["total"] = task.total;
    if (task.status == "failed") {
      answer["task_errno"] = task.taskErrno;
      // The service names the items that failed; the others were carried out.
      nlohmann::ordered_json failed = nlohmann::ordered_json::array();
      for (const FailedItem& item : task.failed) {
        nlohmann::ordered_json entry = {
            {"from", item.from}, {"to", item.to}, {"error_code", item.errorCode}};
        if (item.fsId != 0) entry["fs_id"] = item.fsId;
        failed.push_back(std::move(entry));
      }
      answer["list"] = std::move(failed);
    }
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

}  // namespace netdisk::sim
