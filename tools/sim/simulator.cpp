/*
 * Builds the simulated service from its options and start paths, and carries out reset,
 * per-exchange logging and background task settling. The constructor loads one Account per named
 * user; reset restores every account and clears per-run state under the mutex; observe logs each
 * exchange and records the ones outside the test endpoints; settleTasks ends overdue tasks under
 * the mutex and prints their lines afterwards under logMutex alone.
 */
#include "simulator.h"

#include <cstdio>

namespace netdisk::sim {

Simulator::Simulator(Options opts, const std::vector<std::string>& paths)
    : options(std::move(opts)),
      rateLimit(options.rateBurst, options.ratePerSecond),
      faults(options) {
  // Every account holds the same start paths, each with ids of its own.
  std::uint64_t firstFsId = Account::kFirstFsId;
  for (const auto& [user, password] : options.accounts) {
    // A user named twice keeps the account loaded for its first entry.
    if (accounts.count(user)) continue;
    accounts[user].load(paths, firstFsId);
    // Each later account's ids start 1000000000000 above the previous one's.
    firstFsId += 1000000000000;
  }
  firstUser = options.accounts.empty() ? "demo" : options.accounts.front().first;
  // With no accounts configured, a "demo" account is loaded with default ids, so firstAccount
  // always finds its entry.
  if (accounts.empty()) accounts[firstUser].load(paths);
}

Account& Simulator::accountOf(const std::string& user) {
  const auto it = accounts.find(user);
  // An unknown name falls back to the first account instead of failing.
  return it == accounts.end() ? firstAccount() : it->second;
}

void Simulator::reset(bool keepSessions, std::uint64_t arrival) {
  std::lock_guard lock(mutex);
  for (auto& [user, account] : accounts) account.restoreStart();
  tasks.clear();
  lastSubmit.reset();
  rateLimit.refill();
  refusals.clear();
  if (!keepSessions) sessions.clear();
  // Records of requests that arrived before this reset are dropped.
  requests.clear(arrival);
  faults.reset();
}

void Simulator::observe(const RawExchange& exchange) {
  RequestRecord record = parseRawRequest(exchange.request);
  // Paths starting "/__" are never recorded; in quiet mode they are not logged either, and no
  // other exchange is printed.
  const bool testEndpoint = record.path.starts_with("/__");
  if (options.quiet && testEndpoint) return;
  std::string line = "netdisk-sim: " + record.method + " " + record.target;
  if (!options.quiet) {
    const std::string& out = exchange.response;
    const size_t sp = out.find(' ');
    // The status is the three characters after the raw response's first space: "HTTP/1.1 404 Not
    // Found" gives "404", and no space gives "?".
    line += " -> " + (sp == std::string::npos ? std::string("?") : out.substr(sp + 1, 3));
    if (exchange.control.cut == ExchangeControl::Cut::Drop) line += " (dropped)";
    if (exchange.control.cut == ExchangeControl::Cut::Truncate) line += " (truncated)";
    if (!exchange.control.note.empty()) line += " " + exchange.control.note;
    line += "\n";
    std::lock_guard lock(logMutex);
    std::fputs(line.c_str(), stderr);
  }
  if (!testEndpoint) requests.add(exchange.arrival, std::move(record));
}

void Simulator::settleTasks() {
  if (options.taskStepMs == 0 || options.taskNeverEnds) return;
  std::vector<std::pair<std::uint64_t, TaskAnswer>> ended;
  {
    std::lock_guard lock(mutex);
    // State changes under the mutex; the log lines are written after it is released.
    ended = tasks.settleDue(clock.now(), accounts, options);
  }
  if (options.quiet) return;
  for (const auto& [id, end] : ended) {
    std::string line = "netdisk-sim: task " + std::to_string(id) + " " + end.status;
    if (end.status == "failed") line += " task_errno=" + std::to_string(end.taskErrno);
    line += " (ended on its own)\n";
    std::lock_guard lock(logMutex);
    std::fputs(line.c_str(), stderr);
  }
}

}  // namespace netdisk::sim
