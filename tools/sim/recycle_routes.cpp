// The recycle bin: what it holds, and restoring from it by fs_id.
#include "json_answers.h"
#include "route_support.h"

namespace netdisk::sim {

using httplib::Request;
using httplib::Response;

namespace {

// A restore list is [fs_id,...] of whole numbers, not empty.
bool checkIdList(const nlohmann::json& list) {
  // is_number_unsigned refuses negative numbers, fractions and strings, so [-1] or ["7"] is
  // answered with errno 2.
  if (!list.is_array() || list.empty()) return false;
  for (const auto& item : list)
    if (!item.is_number_unsigned()) return false;
  return true;
}

}  // namespace

void installRecycleRoutes(Simulator& sim, RecordingServer& server) {
  // Lists the account's recycle bin a page at a time, after the same session, token, app id and
  // rate checks as the other API routes.
  server.Get("/api/recycle/list", guarded(sim, false, [&sim](const Request& req, Response& res) {
               const FormFields query = parseForm(rawQuery(req.target));
               // The request id is drawn before the lock and even for a refused request, so every
               // answer carries one.
               const std::uint64_t requestId = sim.nextRequestId();
               std::lock_guard lock(sim.mutex);
               int refusal = 0;
               const Session* session = apiSession(sim, req, query, refusal);
               if (session == nullptr) return answerJson(res, errnoAnswer(refusal, requestId));
               Account& account = sim.accountOf(session->user);
               long long page = 1;
               long long num = 100;
               // A missing, non-numeric or zero page falls back to 1 and num likewise to 100; num
               // is then capped at 100, so page=3&num=20 lists bin items 40 to 59.
               if (!parseWhole(fieldValue(query, "page"), page) || page < 1) page = 1;
               if (!parseWhole(fieldValue(query, "num"), num) || num < 1) num = 100;
               num = std::min(num, 100LL);
               const auto bin = account.recycled();
               nlohmann::ordered_json list = nlohmann::ordered_json::array();
               const long long first = (page - 1) * num;
               const long long total = static_cast<long long>(bin.size());
               // A page past the end gives an empty list with errno 0.
               for (long long i = first; i < std::min(total, first + num); ++i) {
                 nlohmann::ordered_json item = searchItem(bin[static_cast<size_t>(i)]->entry);
                 // Every item reports the same fixed leftTime.
                 item["leftTime"] = 864000;
                 list.push_back(std::move(item));
               }
               RecordingServer::current().note = "recycle page " + std::to_string(page) + ": " +
                                                 std::to_string(list.size()) + " of " +
                                                 std::to_string(total);
               nlohmann::ordered_json answer;
               answer["errno"] = 0;
               answer["list"] = std::move(list);
               answer["request_id"] = requestId;
               answerJson(res, answer);
             }));
  server.Post(
      "/api/recycle/restore", guarded(sim, false, [&sim](const Request& req, Response& res) {
        const FormFields query = parseForm(rawQuery(req.target));
        const std::uint64_t requestId = sim.nextRequestId();
        ExchangeControl& control = RecordingServer::current();
        std::lock_guard lock(sim.mutex);
        int refusal = 0;
        const Session* session = apiSession(sim, req, query, refusal);
        if (session == nullptr) return answerJson(res, errnoAnswer(refusal, requestId));
        Account& account = sim.accountOf(session->user);
        // The fidlist comes from the form body; a missing field or unparsable JSON both become a
        // discarded value and take the errno 2 path.
        const auto field = fieldValue(parseForm(req.body), "fidlist");
        nlohmann::json list = field ? nlohmann::json::parse(*field, nullptr, false)
                                    : nlohmann::json(nlohmann::json::value_t::discarded);
        if (list.is_discarded() || !checkIdList(list)) {
          control.note = "refused: bad fidlist";
          return answerJson(res, errnoAnswer(kErrnoParams, requestId));
        }
        // Refusals are tried in this order: list shape (2), count above maxFilesPerTask (3), then
        // an unfinished task of this user (111); only the busy refusal is counted in sim.refusals.
        if (list.size() > static_cast<size_t>(sim.options.maxFilesPerTask)) {
          control.note = "refused: too many files";
          return answerJson(res, errnoAnswer(kErrnoTooMany, requestId));
        }
        if (sim.options.busyWhileRunning &&
            sim.tasks.anyUnfinished(session->user, sim.clock.now(), sim.accounts, sim.options)) {
          control.note = "refused: another task is running";
          ++sim.refusals[kErrnoBusy];
          return answerJson(res, errnoAnswer(kErrnoBusy, requestId));
        }
        nlohmann::ordered_json answer;
        // With restoreAtOnce the items are restored within this request and each failure is listed
        // with its fs_id and errno; any failure makes the answer errno 12 instead of 0.
        if (sim.options.restoreAtOnce) {
          const std::vector<FailedItem> failed = restoreItems(list, account);
          nlohmann::ordered_json info = nlohmann::ordered_json::array();
          for (const FailedItem& item : failed)
            info.push_back({{"fs_id", item.fsId}, {"errno", item.errorCode}});
          control.note = "restore (" + std::to_string(list.size()) + ") at once, " +
                         std::to_string(failed.size()) + " failed";
          answer["errno"] = failed.empty() ? 0 : kErrnoPartlyDone;
          answer["info"] = std::move(info);
          answer["request_id"] = requestId;
          return answerJson(res, answer);
        }
        // The list is dumped before it is moved into submit, so the log note can still show the
        // ids.
        const std::string ids = list.dump();
        const std::uint64_t taskId =
            sim.tasks.submit(TaskKind::Restore, std::move(list), session->user, sim.clock.now());
        control.note = "task " + std::to_string(taskId) + " restore " + ids;
        answer["errno"] = 0;
        answer["info"] = nlohmann::ordered_json::array();
        answer["request_id"] = requestId;
        // Otherwise a Restore task is queued and the answer carries only its taskid, which the
        // client polls for the outcome.
        answer["taskid"] = taskId;
        answerJson(res, answer);
      }));
}

}  // namespace netdisk::sim
