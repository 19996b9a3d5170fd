#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

// How the program spaces its requests to the service and how long it expects a task to take.
namespace netdisk {

/// The service's pace (the default) spaces requests by what the service allows and follows a
/// task around its expected end; the careful pace keeps the fixed pauses: 5 s between search
/// pages, 1-3 s between tasks, task queries at 0.5 s, 1 s, then every 2 s.
enum class PaceMode { Service, Careful };

/// The allowance of API requests the client keeps to: a bucket of `burst` requests refilled at
/// `perSecond`, under the service's own (about 60 at once, then 1 a second) by a margin left
/// for requests an earlier command or another client of the account made.
struct RequestAllowance {
  double burst = 40;
  double perSecond = 0.9;
};

/// The client's side of the service's request allowance, and what it has learnt of how long
/// tasks take. Times are at the service's pace: at a pace scale s, real time counts 1/s times
/// (at 0 every wait is nothing).
class RequestPace {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RequestPace(RequestAllowance allowance = {}) : m_allowance(allowance) {}

  /// Takes the next request's place in the allowance: how long to wait first (ms at the
  /// service's pace, for the pacer to scale).
  int reserve(Clock::time_point now, double paceScale);
  /// The service refused a request as too frequent: what the client thought was left is not.
  void refused(Clock::time_point now);

  /// How long a task of `items` items is expected to take (ms at the service's pace): a
  /// model of the service (1 s, and a twentieth more for each further item) times what the
  /// tasks followed so far have shown.
  int expectedTaskMs(std::size_t items) const;
  /// A followed task of `items` items was first seen ended after `seenMs` (service pace), on
  /// its `query`-th query.
  void taskSeenEnded(std::size_t items, int seenMs, int query);

 private:
  RequestAllowance m_allowance;
  double m_tokens = m_allowance.burst;
  std::optional<Clock::time_point> m_last;
  double m_taskFactor = 1;  // what tasks took, against the model
};

}  // namespace netdisk
