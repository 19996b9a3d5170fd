#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "plan/plan.h"
#include "plan/requests.h"

namespace netdisk {
namespace {

TEST(FilterValues, DatesAndSizesAsUsersWriteThem) {
  std::tm noon{};
  noon.tm_year = 2024 - 1900;
  noon.tm_mon = 1;
  noon.tm_mday = 29;
  noon.tm_hour = 12;
  noon.tm_min = 30;
  noon.tm_isdst = -1;
  const std::int64_t leapNoon = std::mktime(&noon);
  EXPECT_EQ(readLocalDate("2024-02-29T12:30"), leapNoon);
  EXPECT_EQ(readLocalDate("2024-02-29"), leapNoon - 12 * 3600 - 30 * 60);
  for (const char* bad :
       {"", "2024-2-29", "2023-02-29", "2024-13-01", "2024-02-29T24:00", "2024-02-29 12:30",
        "2024-02-29T12:30:00", "yesterday", "２０２４-01-01"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(readLocalDate(bad).has_value());
  }
  const struct {
    const char* text;
    std::optional<std::int64_t> bytes;
  } sizes[] = {{"0", 0},
               {"1536", 1536},
               {"10k", 10240},
               {"2M", 2 << 20},
               {"3G", 3LL << 30},
               {"", std::nullopt},
               {"K", std::nullopt},
               {"1.5M", std::nullopt},
               {"-1", std::nullopt},
               {"10T", std::nullopt},
               {"99999999999999999G", std::nullopt}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.text);
    EXPECT_EQ(readSize(size.text), size.bytes);
  }
}

TEST(FilterValues, DatesAndSizesLeaveOutWhatTheyDoNotHold) {
  const auto row = [](std::int64_t mtime, std::int64_t size, bool isDir = false) {
    ListedFile file;
    file.name = "x";
    file.path = "/x";
    file.isDir = isDir;
    file.meta.mtime = mtime;
    file.meta.size = size;
    return file;
  };
  Filter filter;
  filter.newer = 1000;
  filter.older = 2000;
  EXPECT_TRUE(passesFilter(row(1000, 1), filter));   // at `newer`: kept
  EXPECT_FALSE(passesFilter(row(2000, 1), filter));  // at `older`: before it only
  EXPECT_FALSE(passesFilter(row(999, 1), filter));
  EXPECT_FALSE(passesFilter(row(FileMeta::kUnknown, 1), filter));  // not known: left out
  Filter sized;
  sized.minSize = 10;
  sized.maxSize = 20;
  EXPECT_TRUE(passesFilter(row(0, 10), sized));
  EXPECT_TRUE(passesFilter(row(0, 20), sized));
  EXPECT_FALSE(passesFilter(row(0, 21), sized));
  EXPECT_FALSE(passesFilter(row(0, 9), sized));
  EXPECT_FALSE(passesFilter(row(0, 15, true), sized));  // a folder has no size
  EXPECT_TRUE(sized.active());
  EXPECT_FALSE(Filter{}.active());
}

// The window's and the page's fields: empty is no bound, spaces around a value do not count, and
// the first field that holds nothing usable is named with how to write it.
TEST(FilterValues, FormFieldsNameTheFirstFieldThatIsWrong) {
  Filter filter;
  std::string error;
  ASSERT_TRUE(readFilterBounds({" 2024-02-29 ", "", "10M ", ""}, filter, error));
  EXPECT_EQ(filter.newer, *readLocalDate("2024-02-29"));
  EXPECT_EQ(filter.older, -1);
  EXPECT_EQ(filter.minSize, 10 << 20);
  EXPECT_EQ(filter.maxSize, -1);
  EXPECT_TRUE(error.empty());

  // A later edit that empties a field takes its bound away.
  ASSERT_TRUE(readFilterBounds({"", "", "", ""}, filter, error));
  EXPECT_FALSE(filter.active());

  EXPECT_FALSE(readFilterBounds({"", "2024/01/01", "1.5M", "2G"}, filter, error));
  EXPECT_EQ(error, "“修改于…以前”不是日期：请写成 2024-05-01 或 2024-05-01T08:30");
  EXPECT_EQ(filter.older, -1);           // never a bound made of a wrong date
  EXPECT_EQ(filter.maxSize, 2LL << 30);  // the good fields still read
  EXPECT_FALSE(readFilterBounds({"", "", "", "lots"}, filter, error));
  EXPECT_EQ(error, "“至多”不是大小：请写成字节数，或整数加 K、M、G（如 10M）");
}

}  // namespace
}  // namespace netdisk
