/*
 * Keeps one seeded 64-bit Mersenne Twister behind a mutex. Fail decisions and garbage bodies draw
 * from that one sequence, and reset replays it from the seed.
 */
#include "faults.h"

namespace netdisk::sim {

Faults::Faults(const Options& options)
    : seed_(options.seed), rate_(options.failRate), rng_(options.seed) {}

bool Faults::draw() {
  // A zero rate returns before locking and draws no number, so the sequence is left untouched. A
  // rate of 1 always fails, because the draw is below 1.
  if (rate_ <= 0) return false;
  std::lock_guard lock(mutex_);
  return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < rate_;
}

std::string Faults::garbage() {
  std::lock_guard lock(mutex_);
  std::string body = "\x1f\x8b\x08";
  const size_t length = 64 + rng_() % 192;
  for (size_t i = 0; i < length; ++i) {
    // High bytes and digits only: never a letter, a quote or a brace.
    const unsigned value = static_cast<unsigned>(rng_() % 138);
    body.push_back(value < 10 ? static_cast<char>('0' + value) : static_cast<char>(0x76 + value));
  }
  return body;
}

void Faults::reset() {
  std::lock_guard lock(mutex_);
  rng_.seed(seed_);
}

}  // namespace netdisk::sim
