// How sizes and times read in the lists.
#include "listing/meta_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "support/time_zone.h"

namespace netdisk {
namespace {

TEST(MetaTexts, SizesInThreeDigitsOfTheirUnit) {
  const struct {
    std::int64_t bytes;
    const char* text;
  } cases[] = {
      {-1, ""},  // not told
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.00 KB"},
      {1536, "1.50 KB"},
      {10 * 1024 + 512, "10.5 KB"},
      {1000 * 1024, "0.98 MB"},  // never four digits of a unit: "1000 KB"
      {1023 * 1024, "1.00 MB"},
      {1024 * 1024 - 1, "1.00 MB"},
      {150LL * 1024 * 1024 * 1024, "150 GB"},
      {5LL * 1024 * 1024 * 1024 * 1024, "5.00 TB"},
      {1LL << 62, "4096 PB"},  // past the last unit the number grows
  };
  for (const auto& c : cases) EXPECT_EQ(sizeText(c.bytes), c.text) << c.bytes;
}

TEST(MetaTexts, TimesInLocalTime) {
  // The zone the test runs in decides the text; UTC+8 as the service's users see it (a POSIX
  // zone text, which Windows reads too).
  const testing::TimeZone zone("CST-8");
  EXPECT_EQ(timeText(1700000000), "2023-11-15 06:13");
  EXPECT_EQ(timeText(1700000000, true), "2023-11-15 06:13:20");
  EXPECT_EQ(timeText(0), "1970-01-01 08:00");
  EXPECT_EQ(timeText(-1), "");
}

}  // namespace
}  // namespace netdisk
