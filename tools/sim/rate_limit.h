#pragma once

#include <chrono>
#include <map>
#include <optional>

namespace netdisk::sim {

/// The account's allowance of API requests: `burst` at once, refilled at `perSecond` (a bucket
/// of tokens); off when burst is 0. Not locked: the simulator's mutex guards it.
class RateLimit {
 public:
  RateLimit(int burst, double perSecond) : burst_(burst), perSecond_(perSecond), tokens_(burst) {}

  /// Takes one request's token; false when there is none (the request is refused with 31034).
  bool take(std::chrono::steady_clock::time_point now);
  /// Full again.
  void refill() { tokens_ = burst_, last_.reset(); }

 private:
  int burst_;
  double perSecond_;
  double tokens_;
  std::optional<std::chrono::steady_clock::time_point> last_;
};

/// The refusals the simulator gave that a client's pace should avoid, by errno.
using RefusalCounts = std::map<int, int>;

}  // namespace netdisk::sim
