#include "session/request_pace.h"

#include <gtest/gtest.h>

namespace netdisk {
namespace {

using namespace std::chrono_literals;
using Clock = RequestPace::Clock;

// Requests at one instant: the burst goes at once, then each waits one refill behind the last;
// time that passes refills the bucket, at most to the burst. At a pace scale s, real time
// counts 1/s times; at 0 nothing ever waits.
TEST(RequestPace, ABurstThenASteadyRate) {
  RequestPace pace({3, 2});  // 3 at once, 2 a second
  const Clock::time_point t0{};
  std::vector<int> waits;
  for (int i = 0; i < 5; ++i) waits.push_back(pace.reserve(t0, 1));
  EXPECT_EQ(waits, (std::vector<int>{0, 0, 0, 500, 1000}));
  // Half a second after the last of those went (at 1 s), one token is back.
  EXPECT_EQ(pace.reserve(t0 + 1500ms, 1), 0);
  EXPECT_EQ(pace.reserve(t0 + 1500ms, 1), 500);
  // A long quiet time fills the bucket to the burst, no more.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pace.reserve(t0 + 60s, 1), 0);
  EXPECT_EQ(pace.reserve(t0 + 60s, 1), 500);

  RequestPace tenth({1, 1});
  EXPECT_EQ(tenth.reserve(t0, 0.1), 0);
  EXPECT_EQ(tenth.reserve(t0 + 50ms, 0.1), 500);  // 50 ms at a tenth of the pace is 0.5 s

  RequestPace unpaced({1, 1});
  for (int i = 0; i < 100; ++i) EXPECT_EQ(unpaced.reserve(t0, 0), 0);
}

// A refusal as too frequent means the service counts less than the client thought: nothing is
// left, the next request waits a refill.
TEST(RequestPace, ARefusalEmptiesTheBucket) {
  RequestPace pace({40, 1});
  const Clock::time_point t0{};
  EXPECT_EQ(pace.reserve(t0, 1), 0);
  pace.refused(t0);
  EXPECT_EQ(pace.reserve(t0, 1), 1000);
  EXPECT_EQ(pace.reserve(t0 + 5s, 1), 0);
}

// The model: 1 s for a task, a twentieth more for each further item; what tasks take moves it,
// within bounds.
TEST(RequestPace, TheExpectedTaskTimeFollowsItsItemsAndWhatTasksTook) {
  RequestPace pace;
  EXPECT_EQ(pace.expectedTaskMs(0), 1000);
  EXPECT_EQ(pace.expectedTaskMs(1), 1000);
  EXPECT_EQ(pace.expectedTaskMs(100), 5950);
  pace.taskSeenEnded(100, 11900, 3);  // twice as long as expected
  EXPECT_EQ(pace.expectedTaskMs(100), 11900);
  pace.taskSeenEnded(100, 11900, 1);  // ended by the first query: a little sooner next time
  EXPECT_EQ(pace.expectedTaskMs(100), 10710);
  pace.taskSeenEnded(1, 3600000, 5);  // an hour: bounded
  EXPECT_EQ(pace.expectedTaskMs(1), 8000);
  pace.taskSeenEnded(1, 1, 2);
  EXPECT_EQ(pace.expectedTaskMs(1), 250);
}

}  // namespace
}  // namespace netdisk
