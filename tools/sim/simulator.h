#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "account.h"
#include "faults.h"
#include "options.h"
#include "rate_limit.h"
#include "recording_server.h"
#include "request_log.h"
#include "sessions.h"
#include "sim_clock.h"
#include "tasks.h"

namespace netdisk::sim {

/// The whole simulated service: its accounts (each with files of its own), their sessions and
/// tasks, the request log. `mutex` guards clock, accounts, sessions, tasks, lastSubmit, rateLimit
/// and refusals.
struct Simulator {
  Simulator(Options options, const std::vector<std::string>& paths);

  /// Back to the start data; sessions are kept only when asked. `arrival` is the reset's own
  /// arrival number: requests that came before it are no longer recorded.
  void reset(bool keepSessions, std::uint64_t arrival);

  /// Ends the tasks whose time is over although nobody queried them (see TaskBook::settleDue)
  /// and logs each.
  void settleTasks();

  std::uint64_t nextRequestId() { return requestCounter++; }

  /// The files of `user` (the first account's for an unknown name).
  Account& accountOf(const std::string& user);
  /// The first account's files (demo's, unless --account names others first).
  Account& firstAccount() { return accounts.at(firstUser); }

  /// Records (unless it is a test endpoint) and logs one exchange.
  void observe(const RawExchange& exchange);

  const Options options;
  std::mutex mutex;
  SimClock clock;
  Accounts accounts;
  std::string firstUser;
  Sessions sessions;
  TaskBook tasks;
  std::optional<std::chrono::steady_clock::time_point> lastSubmit;
  RateLimit rateLimit;
  RefusalCounts refusals;  // 31034 and 111 given since the last reset
  RequestLog requests;
  Faults faults;
  std::atomic<std::uint64_t> requestCounter{3560000000000001};
  std::mutex logMutex;
};

/// Registers every route of the service and of the test endpoints.
void installRoutes(Simulator& sim, RecordingServer& server);

}  // namespace netdisk::sim
