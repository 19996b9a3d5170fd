#include "session/request_pace.h"

#include <algorithm>
#include <cmath>

namespace netdisk {
namespace {

constexpr double kTaskBaseMs = 1000;
constexpr double kLeastFactor = 0.25, kMostFactor = 8;

}  // namespace

int RequestPace::reserve(Clock::time_point now, double paceScale) {
  if (paceScale <= 0) return 0;
  if (m_last) {
    const double elapsed = std::chrono::duration<double>(now - *m_last).count() / paceScale;
    m_tokens = std::min(m_allowance.burst, m_tokens + elapsed * m_allowance.perSecond);
  }
  m_last = now;
  // A request that finds no token waits for one; the token it will use is taken now, so that
  // the next request waits behind it.
  m_tokens -= 1;
  if (m_tokens >= 0) return 0;
  return static_cast<int>(std::ceil(-m_tokens / m_allowance.perSecond * 1000));
}

void RequestPace::refused(Clock::time_point now) {
  m_tokens = std::min(m_tokens, 0.0);
  m_last = now;
}

int RequestPace::expectedTaskMs(std::size_t items) const {
  const double model =
      kTaskBaseMs * (1.0 + static_cast<double>(std::max<std::size_t>(items, 1) - 1) / 20.0);
  return static_cast<int>(model * m_taskFactor);
}

void RequestPace::taskSeenEnded(std::size_t items, int seenMs, int query) {
  const double model =
      kTaskBaseMs * (1.0 + static_cast<double>(std::max<std::size_t>(items, 1) - 1) / 20.0);
  // Ended by the first query: it may have ended well before, so expect a little less next
  // time. Seen later: it ended between the last two queries; expect about when it was seen.
  const double factor = query <= 1 ? m_taskFactor * 0.9 : seenMs / model;
  m_taskFactor = std::clamp(factor, kLeastFactor, kMostFactor);
}

}  // namespace netdisk
