#include "session/timestamp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/platform.h"

namespace netdisk {
namespace {

TEST(UnixTimestampTextTest, CountsSecondsFromLocalBase) {
  struct Case {
    LocalDateTime time;
    std::string tenDigits;
    std::string thirteenDigits;
  };
  const Case cases[] = {
      // Present-day times: ten digits of seconds, then "000".
      {{2024, 3, 1, 12, 30, 45}, "1709267445", "1709267445000"},
      {{2038, 1, 19, 11, 14, 8}, "2147483648", "2147483648000"},
      // One second after the base: shorter than ten characters, returned whole.
      {{1970, 1, 1, 8, 0, 1}, "1000", "1000"},
      {{1970, 1, 1, 8, 0, 0}, "0000", "0000"},
      // Nine-digit seconds: the ten-digit form ends with the first digit of the milliseconds.
      {{2001, 9, 9, 9, 46, 39}, "9999999990", "999999999000"},
      {{2000, 2, 29, 8, 0, 0}, "9517824000", "951782400000"},
      // Before the base: negative, cut by position too.
      {{1970, 1, 1, 7, 59, 59}, "-1000", "-1000"},
      {{1969, 12, 31, 8, 0, 0}, "-86400000", "-86400000"},
      {{1900, 1, 1, 0, 0, 0}, "-220901760", "-2209017600000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unixTimestampText(c.time, true), c.tenDigits) << c.thirteenDigits;
    EXPECT_EQ(unixTimestampText(c.time, false), c.thirteenDigits) << c.thirteenDigits;
  }
}

TEST(UnixTimestampTextTest, NowIsTenDigitsOfTheCurrentTime) {
  const std::string ten = unixTimestampText(std::nullopt, true);
  const std::string thirteen = unixTimestampText(std::nullopt, false);
  ASSERT_EQ(ten.size(), 10u);
  EXPECT_EQ(ten.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(thirteen.substr(10), "000");
  // The local wall-clock time counted from 08:00 local: Unix time shifted by the zone's offset.
  const std::time_t now = std::time(nullptr);
  const std::tm local = platform::localTime(now);
  const std::tm utc = platform::utcTime(now);
  // The zone's offset from the two calendar times (a day apart at most).
  int days = local.tm_yday - utc.tm_yday;
  if (days > 1) days = -1;
  if (days < -1) days = 1;
  const long long offset = days * 86400LL + (local.tm_hour - utc.tm_hour) * 3600LL +
                           (local.tm_min - utc.tm_min) * 60LL + (local.tm_sec - utc.tm_sec);
  const long long expected = now + offset - 8 * 3600;
  EXPECT_LE(std::llabs(std::stoll(ten) - expected), 2);
  EXPECT_LE(std::stoll(thirteen.substr(0, 10)) - std::stoll(ten), 2);
}

}  // namespace
}  // namespace netdisk
