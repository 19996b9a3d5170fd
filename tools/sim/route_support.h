#pragma once

#include <optional>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "form_decoding.h"
#include "simulator.h"

namespace netdisk::sim {

inline constexpr const char* kJsonType = "application/json; charset=utf-8";
inline constexpr const char* kHtmlType = "text/html; charset=utf-8";
inline constexpr int kErrnoSession = -6;
inline constexpr int kErrnoNotFound = -9;
inline constexpr int kErrnoParams = 2;
inline constexpr int kErrnoTooFrequent = 31034;
inline constexpr int kErrnoTooMany = 3;
inline constexpr int kErrnoPartlyDone = 12;
inline constexpr int kErrnoBusy = 111;
inline constexpr int kErrnoPageExpired = 112;
inline constexpr int kErrnoVerify = 132;

/// A 302 answer to `location`.
void redirect(httplib::Response& res, const std::string& location);

/// An answer written as the service writes JSON.
void answerJson(httplib::Response& res, const nlohmann::ordered_json& value);

/// Wraps a route with the latency and fault options (`isPage`: faults only with --fail-pages).
httplib::Server::Handler guarded(Simulator& sim, bool isPage, httplib::Server::Handler handler);

/// The session of a request whose query carries its bdstoken and the app id; else null, and
/// `refusal` says why: -6 (no such login, or not its token) or 112 (its token has expired).
/// Call with the simulator's mutex held.
const Session* apiSession(Simulator& sim, const httplib::Request& req, const FormFields& query,
                          int& refusal);

/// Reads a whole decimal number of up to 18 digits.
bool parseWhole(const std::optional<std::string>& text, long long& out);

void installPageRoutes(Simulator& sim, RecordingServer& server);
void installSearchRoute(Simulator& sim, RecordingServer& server);
void installTaskRoutes(Simulator& sim, RecordingServer& server);
void installRecycleRoutes(Simulator& sim, RecordingServer& server);
void installTestRoutes(Simulator& sim, RecordingServer& server);

}  // namespace netdisk::sim
