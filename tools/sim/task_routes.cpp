// The file manager, the task query and the report.
#include <chrono>

#include "json_answers.h"
#include "route_support.h"

namespace netdisk::sim {

using httplib::Request;
using httplib::Response;
using Handler = httplib::Server::Handler;

namespace {

// Only a present key holding a JSON string counts; a number or null under that key fails the
// check.
bool hasText(const nlohmann::json& item, const char* key) {
  return item.contains(key) && item[key].is_string();
}

// A rename list is [{"path":..,"newname":..},..]; a move or copy list [{"path":..,"dest":..,
// "newname":..},..] with an absolute dest; a delete list is ["path",..]; none empty.
bool checkFileList(const nlohmann::json& list, TaskKind kind) {
  // A non-array, such as a single object, or an empty array is refused before any item is looked
  // at.
  if (!list.is_array() || list.empty()) return false;
  for (const auto& item : list) {
    if (kind == TaskKind::Delete) {
      if (!item.is_string()) return false;
      continue;
    }
    if (!item.is_object() || !hasText(item, "path") || !hasText(item, "newname")) return false;
    if (kind == TaskKind::Rename) continue;
    // Move and copy also need a string dest that begins with '/'.
    if (!hasText(item, "dest") || !item["dest"].get<std::string>().starts_with("/")) return false;
  }
  return true;
}

std::string describeList(const nlohmann::json& list, TaskKind kind) {
  if (kind == TaskKind::Delete) {
    // A long delete list is cut to 300 characters plus "..." for the log note.
    std::string paths = list.dump();
    if (paths.size() > 300) paths = paths.substr(0, 300) + "...";
    return "delete (" + std::to_string(list.size()) + ") " + paths;
  }
  std::string text = kind == TaskKind::Rename ? "rename" : kind == TaskKind::Move ? "move" : "copy";
  for (const auto& item : list) {
    // Relies on checkFileList having passed; moving /a/x.txt to /b as y.txt reads "move /a/x.txt
    // -> /b : y.txt".
    text += " " + item["path"].get<std::string>() + " -> ";
    if (kind != TaskKind::Rename) text += item["dest"].get<std::string>() + " : ";
    text += item["newname"].get<std::string>();
  }
  return text;
}

std::optional<TaskKind> kindOfOpera(const std::string& opera) {
  if (opera == "rename") return TaskKind::Rename;
  if (opera == "delete") return TaskKind::Delete;
  if (opera == "move") return TaskKind::Move;
  if (opera == "copy") return TaskKind::Copy;
  return std::nullopt;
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
        const std::optional<TaskKind> kind = kindOfOpera(opera);
        const FormFields form = parseForm(req.body);
        const auto fileList = fieldValue(form, "filelist");
        // Parsing without exceptions turns bad JSON into a discarded value, and an absent filelist
        // is made discarded too, so both take the same refusal.
        nlohmann::json list = fileList ? nlohmann::json::parse(*fileList, nullptr, false)
                                       : nlohmann::json(nlohmann::json::value_t::discarded);
        // A move or a copy says what to do with a taken name: only "fail" is simulated.
        const bool ondupKnown = !kind || *kind == TaskKind::Rename || *kind == TaskKind::Delete ||
                                fieldValue(form, "ondup").value_or("fail") == "fail";
        if (!kind || list.is_discarded() || !checkFileList(list, *kind) || !ondupKnown) {
          control.note = "refused: bad opera or filelist";
          return answerJson(res, errnoAnswer(kErrnoParams, requestId));
        }
        const auto refuse = [&](int errorNumber, const char* why) {
          control.note = std::string("refused: ") + why;
          answerJson(res, errnoAnswer(errorNumber, requestId));
        };
        // Checks run in order: parameters, file count, delete verification, busy, frequency; only
        // busy and too-frequent are counted in sim.refusals, which /__state reports.
        if (list.size() > static_cast<size_t>(sim.options.maxFilesPerTask))
          return refuse(kErrnoTooMany, "too many files");
        if (*kind == TaskKind::Delete && sim.options.verifyDeletes)
          return refuse(kErrnoVerify, "verification needed");
        // anyUnfinished settles due tasks first, so a task whose time is over does not make the
        // account busy.
        if (sim.options.busyWhileRunning &&
            sim.tasks.anyUnfinished(session->user, sim.clock.now(), sim.accounts, sim.options)) {
          ++sim.refusals[kErrnoBusy];
          return refuse(kErrnoBusy, "another task is running");
        }
        const auto now = sim.clock.now();
        // The interval runs from the last accepted submission: with minIntervalMs 1000 and one
        // accepted at 0, a try at 600 ms is refused and one at 1000 ms is accepted.
        if (sim.options.minIntervalMs > 0 && sim.lastSubmit &&
            now - *sim.lastSubmit < std::chrono::milliseconds(sim.options.minIntervalMs)) {
          control.note = "refused: too frequent";
          ++sim.refusals[kErrnoTooFrequent];
          return answerJson(res, errnoAnswer(kErrnoTooFrequent, requestId));
        }
        // Only an accepted submission moves lastSubmit, so refused retries do not push the
        // interval further out.
        sim.lastSubmit = now;
        // The description is made before the list is moved into submit.
        const std::string description = describeList(list, *kind);
        const std::uint64_t taskId =
            sim.tasks.submit(*kind, std::move(list), session->user, sim.clock.now());
        control.note = "task " + std::to_string(taskId) + " " + description;
        nlohmann::ordered_json answer;
        answer["errno"] = 0;
        answer["info"] = nlohmann::ordered_json::array();
        answer["request_id"] = requestId;
        answer["taskid"] = taskId;
        answerJson(res, answer);
      }));
  // Making a folder (the service's upload endpoint with isdir=1; files are not simulated).
  server.Post("/api/create", guarded(sim, false, [&sim](const Request& req, Response& res) {
                const FormFields query = parseForm(rawQuery(req.target));
                const std::uint64_t requestId = sim.nextRequestId();
                ExchangeControl& control = RecordingServer::current();
                std::lock_guard lock(sim.mutex);
                int refusal = 0;
                const Session* session = apiSession(sim, req, query, refusal);
                if (session == nullptr) return answerJson(res, errnoAnswer(refusal, requestId));
                const FormFields form = parseForm(req.body);
                const std::string path = fieldValue(form, "path").value_or("");
                // Only a=commit with isdir=1 and a non-empty path is accepted; anything else
                // answers kErrnoParams.
                if (fieldValue(query, "a").value_or("") != "commit" ||
                    fieldValue(form, "isdir").value_or("") != "1" || path.empty()) {
                  control.note = "refused: not a folder to make";
                  return answerJson(res, errnoAnswer(kErrnoParams, requestId));
                }
                Account& account = sim.accountOf(session->user);
                // A non-zero code from createFolder is answered as the errno itself.
                if (const int err = account.createFolder(path); err != 0) {
                  control.note = "create " + path + " refused " + std::to_string(err);
                  return answerJson(res, errnoAnswer(err, requestId));
                }
                // The answer reports the stored entry's id, path and times, not the path from the
                // form.
                const FileEntry* made = account.findAnyCase(path);
                control.note = "create " + path;
                nlohmann::ordered_json answer;
                answer["errno"] = 0;
                answer["fs_id"] = made->fsId;
                answer["path"] = made->path;
                answer["isdir"] = 1;
                answer["ctime"] = made->ctime;
                answer["mtime"] = made->mtime;
                answer["request_id"] = requestId;
                answerJson(res, answer);
              }));
  // One handler serves both POST and GET of the task query.
  const Handler taskQuery = [&sim](const Request& req, Response& res) {
    const FormFields query = parseForm(rawQuery(req.target));
    const std::uint64_t requestId = sim.nextRequestId();
    std::lock_guard lock(sim.mutex);
    int refusal = 0;
    const Session* session = apiSession(sim, req, query, refusal);
    if (session == nullptr) return answerJson(res, errnoAnswer(refusal, requestId));
    long long id = 0;
    // A missing or non-numeric taskid gives a default TaskAnswer, answered like an unknown task
    // with kErrnoParams.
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
        // fs_id appears only for items that carry one, as failed restores do.
        if (item.fsId != 0) entry["fs_id"] = item.fsId;
        failed.push_back(std::move(entry));
      }
      answer["list"] = std::move(failed);
    }
    // The note reads like "task 300000000000001 failed task_errno=E (ended now)".
    RecordingServer::current().note =
        "task " + std::to_string(id) + " " + task.status +
        (task.status == "failed" ? " task_errno=" + std::to_string(task.taskErrno) : "") +
        (task.endedNow ? " (ended now)" : "");
    answerJson(res, answer);
  };
  server.Post("/share/taskquery", guarded(sim, false, taskQuery));
  server.Get("/share/taskquery", guarded(sim, false, taskQuery));
  // The report is acknowledged with errno 0 and its body ignored.
  server.Post("/api/report/user", guarded(sim, false, [](const Request&, Response& res) {
                answerJson(res, {{"errno", 0}});
              }));
}

}  // namespace netdisk::sim
