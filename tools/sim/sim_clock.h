#pragma once

#include <chrono>

namespace netdisk::sim {

/// The simulator's time: the machine's steady clock, plus what tests moved it on by
/// (`POST /__clock?advance_ms=N`), so that they need not sleep for a task to end or a bucket to
/// refill. Guarded by the simulator's mutex.
class SimClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;

  time_point now() const { return std::chrono::steady_clock::now() + offset_; }
  void advance(std::chrono::milliseconds by) { offset_ += by; }

 private:
  std::chrono::steady_clock::duration offset_{0};
};

}  // namespace netdisk::sim
