// The search interface and the folder listing.
#include <algorithm>

#include "json_answers.h"
#include "route_support.h"

namespace netdisk::sim {

using httplib::Request;
using httplib::Response;

// Both listing routes take a request id before locking the simulator mutex, so a refused answer
// also carries a new id.
void installSearchRoute(Simulator& sim, RecordingServer& server) {
  server.Get("/api/search", guarded(sim, false, [&sim](const Request& req, Response& res) {
               const FormFields query = parseForm(rawQuery(req.target));
               const std::uint64_t requestId = sim.nextRequestId();
               std::lock_guard lock(sim.mutex);
               int refusal = 0;
               // When apiSession gives null it has set refusal, and that number is answered as the
               // errno.
               const Session* session = apiSession(sim, req, query, refusal);
               if (session == nullptr) return answerJson(res, errnoAnswer(refusal, requestId));
               Account& account = sim.accountOf(session->user);
               const std::string key = fieldValue(query, "key").value_or("");
               // An absent or empty key is refused with kErrnoParams before any search.
               if (key.empty()) return answerJson(res, errnoAnswer(kErrnoParams, requestId));
               long long page = 1;
               long long num = 100;
               // A page or num that is missing, not a whole number, or below 1 falls back to its
               // default; num is then capped, so num=5000 gives 1000 and num=0 gives 100.
               if (!parseWhole(fieldValue(query, "page"), page) || page < 1) page = 1;
               if (!parseWhole(fieldValue(query, "num"), num) || num < 1) num = 100;
               num = std::min(num, 1000LL);

               const auto found = account.search(key, sim.options.fuzzy);
               nlohmann::ordered_json list = nlohmann::ordered_json::array();
               // Page window: page 3 with num 100 covers indices 200 to 299; a page past the end
               // gives an empty list, not an error.
               const long long first = (page - 1) * num;
               const long long total = static_cast<long long>(found.size());
               for (long long i = first; i < std::min(total, first + num); ++i) {
                 list.push_back(searchItem(*found[static_cast<size_t>(i)]));
               }
               // The note goes onto the current exchange's log line, e.g. "key 'a' page 2: 100 of
               // 250".
               RecordingServer::current().note = "key '" + key + "' page " + std::to_string(page) +
                                                 ": " + std::to_string(list.size()) + " of " +
                                                 std::to_string(total);
               nlohmann::ordered_json answer;
               answer["errno"] = 0;
               answer["list"] = std::move(list);
               // Example: total 250, num 100, page 2 has first 100 and 200 < 250, so has_more is
               // 1; page 3 gives 300, so 0.
               answer["has_more"] = first + num < total ? 1 : 0;
               answer["request_id"] = requestId;
               answerJson(res, answer);
             }));
  server.Get("/api/list", guarded(sim, false, [&sim](const Request& req, Response& res) {
               const FormFields query = parseForm(rawQuery(req.target));
               const std::uint64_t requestId = sim.nextRequestId();
               std::lock_guard lock(sim.mutex);
               int refusal = 0;
               const Session* session = apiSession(sim, req, query, refusal);
               if (session == nullptr) return answerJson(res, errnoAnswer(refusal, requestId));
               Account& account = sim.accountOf(session->user);
               const std::string dir = fieldValue(query, "dir").value_or("");
               long long page = 1;
               // Listing pages default to 1000 entries, unlike search's 100, with the same 1000
               // cap.
               long long num = 1000;
               if (!parseWhole(fieldValue(query, "page"), page) || page < 1) page = 1;
               if (!parseWhole(fieldValue(query, "num"), num) || num < 1) num = 1000;
               num = std::min(num, 1000LL);
               // A dir that is empty or does not start with '/' is never passed to the account;
               // like an empty result of account.list, it is answered as a missing folder.
               auto inside = dir.empty() || dir[0] != '/' ? std::nullopt : account.list(dir);
               if (inside) {
                 // order=name (the default) | time | size; desc=1 reverses it.
                 const std::string order = fieldValue(query, "order").value_or("name");
                 // Only time and size have a key; any other order, "name" included, skips the sort
                 // and keeps the order account.list gave.
                 const auto key = [&](const FileEntry* e) {
                   return order == "time" ? e->mtime : order == "size" ? e->size : 0;
                 };
                 // A stable sort keeps the listing order among entries of equal time or size.
                 if (order == "time" || order == "size")
                   std::stable_sort(
                       inside->begin(), inside->end(),
                       [&](const FileEntry* a, const FileEntry* b) { return key(a) < key(b); });
                 // desc=1 reverses whatever order results, the default one included.
                 if (fieldValue(query, "desc").value_or("0") == "1")
                   std::reverse(inside->begin(), inside->end());
               }
               if (!inside) {
                 RecordingServer::current().note = "dir '" + dir + "': no such folder";
                 return answerJson(res, errnoAnswer(kErrnoNotFound, requestId));
               }
               nlohmann::ordered_json list = nlohmann::ordered_json::array();
               // Same window arithmetic as search, but this answer has no has_more field.
               const long long first = (page - 1) * num;
               const long long total = static_cast<long long>(inside->size());
               for (long long i = first; i < std::min(total, first + num); ++i)
                 list.push_back(searchItem(*(*inside)[static_cast<size_t>(i)]));
               RecordingServer::current().note = "dir '" + dir + "' page " + std::to_string(page) +
                                                 ": " + std::to_string(list.size()) + " of " +
                                                 std::to_string(total);
               nlohmann::ordered_json answer;
               answer["errno"] = 0;
               answer["guid_info"] = "";
               answer["list"] = std::move(list);
               answer["request_id"] = requestId;
               answer["guid"] = 0;
               answerJson(res, answer);
             }));
}

}  // namespace netdisk::sim
