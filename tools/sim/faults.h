#pragma once

#include <cstdint>
#include <mutex>
#include <random>
#include <string>

#include "options.h"

namespace netdisk::sim {

/// Decides which requests fail, reproducibly: the same seed and the same order of eligible
/// requests give the same failures.
class Faults {
 public:
  explicit Faults(const Options& options);

  /// True when the next eligible request is to fail.
  bool draw();

  /// A body that is neither JSON nor valid UTF-8 and holds none of the words clients look for.
  std::string garbage();

  /// Starts the sequence again from the seed.
  void reset();

 private:
  std::mutex mutex_;
  std::uint64_t seed_;
  double rate_;
  std::mt19937_64 rng_;
};

}  // namespace netdisk::sim
