/*
 * Refills the bucket by elapsed seconds times the rate, capped at burst, then takes one token;
 * burst 2 at 1 per second allows two quick calls, then one more a second later.
 */
#include "rate_limit.h"

#include <algorithm>

namespace netdisk::sim {

bool RateLimit::take(std::chrono::steady_clock::time_point now) {
  if (burst_ <= 0) return true;
  if (last_) {
    const double seconds = std::chrono::duration<double>(now - *last_).count();
    tokens_ = std::min<double>(burst_, tokens_ + seconds * perSecond_);
  }
  last_ = now;
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

}  // namespace netdisk::sim
