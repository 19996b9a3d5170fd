#pragma once

#include <chrono>

namespace netdisk {

/// Waiting and stopping: every pause of a command goes through here.
class Pacer {
 public:
  virtual ~Pacer() = default;

  /// Waits `ms` milliseconds times the pace scale while the program stays responsive; false
  /// when a stop was requested before or during the wait (it then ends at once).
  virtual bool pause(int ms) = 0;
  /// A random whole number from `low` to `high`, both included.
  virtual int randomInRange(int low, int high) = 0;
  /// True once the user asked the running command to stop.
  virtual bool stopRequested() const = 0;
  /// Waits as pause() does, but goes on after a stop: the request under way (a task already
  /// sent) is followed to its end. False once the user asked to give that up too (a second
  /// stop), or the program is closing.
  virtual bool pauseToFinish(int ms) { return pause(ms); }
  /// True once the user asked to give up the request under way as well.
  virtual bool abortRequested() const { return stopRequested(); }
  /// What every wait and time bound is multiplied by (1 at the service's pace).
  virtual double paceScale() const = 0;
  /// The time the allowance of requests is counted in (a pacer that only pretends to wait
  /// moves it on by its pauses).
  virtual std::chrono::steady_clock::time_point now() const {
    return std::chrono::steady_clock::now();
  }
};

}  // namespace netdisk
