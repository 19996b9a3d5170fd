// The tokens a rule may put into names (dates, the folder, the extension, counters per folder)
// and the orders the counter numbers rows in.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "listing/row_texts.h"
#include "listing/words.h"
#include "plan/name_order.h"
#include "plan/plan.h"
#include "plan/rule_chain.h"
#include "platform/platform.h"
#include "support/gbk.h"
#include "support/listed_paths.h"
#include "support/time_zone.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

using testing::gbk;

Rule affix(const char* prefix, const char* suffix = "") {
  Rule rule;
  rule.kind = RuleKind::Affix;
  rule.prefix = gbk(prefix);
  rule.suffix = gbk(suffix);
  return rule;
}

Rule regex(const char* pattern, const char* to) {
  Rule rule;
  rule.kind = RuleKind::Regex;
  rule.find = gbk(pattern);
  rule.with = gbk(to);
  rule.ignoreCase = false;
  return rule;
}

// Rows at these UTF-8 paths, each given this meta.
Listing listingWith(const std::vector<std::string>& paths, const FileMeta& meta = {}) {
  Listing listing = testing::listingOf(paths, "");
  Listing withMeta(listing.keyword());
  for (std::size_t i = 0; i < listing.size(); ++i) {
    ListedFile row = listing.row(i);
    row.meta = meta;
    withMeta.append(row, true);
  }
  return withMeta;
}

std::vector<std::string> newNames(const Plan& plan) {
  std::vector<std::string> names;
  for (const PlannedRow& row : plan.rows) names.push_back(codepage::gbkToUtf8(row.newName));
  return names;
}

FileMeta knownTimes() {
  FileMeta meta;
  meta.mtime = 1700000000;       // 2023-11-15 06:13:20 in UTC+8
  meta.ctime = 1600000000;       // 2020-09-13 20:26:40
  meta.localMtime = 1500000000;  // 2017-07-14 10:40:00
  meta.localCtime = 1400000000;  // 2014-05-14 00:53:20
  return meta;
}

TEST(NameTokens, DatesFoldersAndExtensionsInEveryRuleText) {
  const testing::TimeZone zone("CST-8");
  struct Case {
    Rule rule;
    const char* path;
    const char* expected;
  } cases[] = {
      {affix("${date:mtime:%Y-%m-%d} "), "/d/a.jpg", "2023-11-15 a.jpg"},
      {affix("${date:ctime:%Y%m%d_%H%M%S}_"), "/d/a.jpg", "20200913_202640_a.jpg"},
      {affix("${date:localMtime:%H点%M分}"), "/d/a.jpg", "10点40分a.jpg"},
      {affix("", "_${date:localCtime:%d.%m.%Y}"), "/d/a.jpg", "a_14.05.2014.jpg"},
      {affix("${date}_"), "/d/a.jpg", "2023-11-15_a.jpg"},  // mtime, as a day
      {affix("${date:mtime:100%%}"), "/d/a.jpg", "100%a.jpg"},
      {affix("${parent}-"), "/照片/2023 夏/a.jpg", "2023 夏-a.jpg"},
      {affix("", " (${ext})"), "/d/Photo.JPG", "Photo (jpg).JPG"},
      {affix("${ext}_"), "/d/README", "无扩展名_README"},
      {affix("${ext}_"), "/d/.profile", "无扩展名_.profile"},
      // A named group wins over the token of its name; without one the token counts.
      {regex("^(?<ext>\\w+)", "[${ext}]"), "/d/ab.txt", "[ab].txt"},
      {regex("^(\\w+)", "[${ext}]"), "/d/ab.txt", "[txt].txt"},
      {regex("^(\\w+)", "${parent}_$1"), "/d/ab.txt", "d_ab.txt"},
      {regex("^", "${date:mtime:%Y}_"), "/d/ab.txt", "2023_ab.txt"},
      // A "${...}" that is no token stays as written outside a regex.
      {affix("${name}"), "/d/a.jpg", "${name}a.jpg"},
  };
  for (const Case& c : cases) {
    RenameRequest request;
    request.rules = {c.rule};
    const Plan plan = planRename(listingWith({c.path}, knownTimes()), request);
    ASSERT_FALSE(plan.ruleError) << c.expected;
    EXPECT_EQ(newNames(plan), std::vector<std::string>{c.expected}) << c.path;
  }
}

TEST(NameTokens, ATokenWrittenWrongIsARuleErrorThatNamesIt) {
  struct Case {
    const char* text;
    RuleFault fault;
    const char* detail;
  } cases[] = {
      {"${date:modified:%Y}", RuleFault::DateField, "modified"},
      {"${date:MTIME}", RuleFault::DateField, "MTIME"},
      {"${date:mtime:%Y-%j}", RuleFault::DateFormat, "%j"},
      {"${date:mtime:%Y%}", RuleFault::DateFormat, "%"},
      {"${start=1,reset=day}", RuleFault::CounterReset, "day"},
  };
  for (const Case& c : cases) {
    RuleError error;
    EXPECT_FALSE(RuleChain::make({affix(c.text)}, error)) << c.text;
    EXPECT_EQ(error.fault, c.fault) << c.text;
    EXPECT_EQ(error.detail, c.detail) << c.text;
    EXPECT_NE(ruleErrorText(error).find(c.detail), std::string::npos) << ruleErrorText(error);
  }
}

// A row whose time the service did not give keeps its name, refused with the reason: never a
// name with a hole where the date should be.
TEST(NameTokens, ARowWithoutTheTimeIsAnInvalidNameWithItsReason) {
  FileMeta noLocalTimes = knownTimes();
  noLocalTimes.localMtime = FileMeta::kUnknown;
  Listing listing = listingWith({"/d/a.jpg", "/d/b.jpg"}, noLocalTimes);
  RenameRequest request;
  request.rules = {regex("^", "${date:localMtime:%Y}_")};
  Plan plan = planRename(listing, request);
  for (const PlannedRow& row : plan.rows) {
    EXPECT_EQ(row.check, Check::InvalidName);
    EXPECT_EQ(row.problem, NameProblem::NoLocalMtime);
  }
  EXPECT_EQ(newNames(plan), (std::vector<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_NE(codepage::gbkToUtf8(nameProblemReason(NameProblem::NoLocalMtime)).find("localMtime"),
            std::string::npos);
  // The other times were given: a rule on them names the rows.
  request.rules = {affix("${date:mtime:%Y}_")};
  plan = planRename(listing, request);
  EXPECT_EQ(plan.rows[0].check, Check::Ok);
}

TEST(NameOrder, NaturalOrderCountsRunsOfDigitsAsNumbers) {
  const struct {
    const char* before;
    const char* after;
  } pairs[] = {
      {"2.jpg", "10.jpg"},
      {"img2", "img10"},
      {"img9 b", "img10 a"},
      {"a007", "a7"},  // the same number: the names as written decide
      {"007", "8"},
      {"0", "00x"},
      {"File 2", "file 3"},  // ASCII case ignored
      {"abc", "第1集"},      // ASCII before Chinese
      {"第2集", "第10集"},
      {"第9集 上", "第9集 下"},  // pinyin order of the common characters (GBK's)
      {"x99999999999999999999998", "x99999999999999999999999"},  // longer than 64 bits
      {"v1.9", "v1.10"},
  };
  for (const auto& pair : pairs) {
    EXPECT_LT(naturalCompare(gbk(pair.before), gbk(pair.after)), 0)
        << pair.before << " < " << pair.after;
    EXPECT_GT(naturalCompare(gbk(pair.after), gbk(pair.before)), 0);
  }
  EXPECT_EQ(naturalCompare(gbk("a10"), gbk("a10")), 0);
}

TEST(NameOrder, EachKeyWithTiesByPathAndDescendingReversed) {
  Listing listing = testing::listingOf(
      std::vector<std::string>{"/b/x10.txt", "/a/x2.txt", "/a/x10.txt", "/c/X1.txt"}, "");
  Listing withMeta(listing.keyword());
  const std::int64_t sizes[] = {30, 10, 30, 20};
  const std::int64_t times[] = {4, 3, 2, 1};
  for (std::size_t i = 0; i < listing.size(); ++i) {
    ListedFile row = listing.row(i);
    row.meta.size = sizes[i];
    row.meta.mtime = times[i];
    withMeta.append(row, true);
  }
  const std::vector<std::size_t> list{0, 1, 2, 3};
  EXPECT_EQ(rowsInOrder(withMeta, NameOrder::List, false), list);
  EXPECT_EQ(rowsInOrder(withMeta, NameOrder::Natural, false),
            (std::vector<std::size_t>{3, 1, 2, 0}));  // x10 twice: /a before /b
  EXPECT_EQ(rowsInOrder(withMeta, NameOrder::Name, false),
            (std::vector<std::size_t>{3, 2, 0, 1}));  // "x10" before "x2" by bytes
  EXPECT_EQ(rowsInOrder(withMeta, NameOrder::Size, false), (std::vector<std::size_t>{1, 3, 2, 0}));
  EXPECT_EQ(rowsInOrder(withMeta, NameOrder::Mtime, false), (std::vector<std::size_t>{3, 2, 1, 0}));
  EXPECT_EQ(rowsInOrder(withMeta, NameOrder::Path, false), (std::vector<std::size_t>{2, 1, 0, 3}));
  EXPECT_EQ(rowsInOrder(withMeta, NameOrder::Natural, true),
            (std::vector<std::size_t>{0, 2, 1, 3}));
}

// A counter with reset=folder numbers each folder's rows from its start, in the counter's order;
// a counter without it goes on across folders.
TEST(NameTokens, ACounterPerFolderStartsAgainInEachFolder) {
  const Listing listing = listingWith(
      {"/a/p10.jpg", "/b/p1.jpg", "/a/p2.jpg", "/a/skip.txt", "/b/p3.jpg", "/a/p1.jpg"});
  RenameRequest request;
  request.rules = {affix("${start=1,padding=2,reset=folder}_${start=100}_")};
  request.filter.extensions = {gbk("jpg")};
  request.counterOrder = rowsInOrder(listing, NameOrder::Natural, false);
  const Plan plan = planRename(listing, request);
  ASSERT_FALSE(plan.ruleError);
  EXPECT_EQ(newNames(plan),
            (std::vector<std::string>{"03_104_p10.jpg", "01_101_p1.jpg", "02_102_p2.jpg",
                                      "skip.txt", "02_103_p3.jpg", "01_100_p1.jpg"}));
}

// A long listing is named in parts side by side, each day's clock worked out once: every row's
// name is still its own, with its own time (across the changes to and from summer time) and its
// own number.
TEST(NameTokens, ALongListingNamedInPartsGivesEachRowItsOwnTimeAndNumber) {
  const testing::TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  Listing listing("");
  const std::int64_t first = 1709251200;  // 2024-03-01, UTC
  constexpr std::size_t kRows = 30001;
  for (std::size_t i = 0; i < kRows; ++i) {
    ListedFile row;
    row.path = "/d/f" + std::to_string(i) + ".txt";
    row.name = row.path.substr(3);
    row.meta.mtime = first + static_cast<std::int64_t>(i) * 631;  // 219 days
    listing.append(row, true);
  }
  RenameRequest request;
  request.rules = {affix("${date:mtime:%Y%m%d-%H%M%S}_${start=1}_")};
  const Plan plan = planRename(listing, request);
  ASSERT_EQ(plan.order.size(), kRows);
  for (std::size_t i = 0; i < kRows; ++i) {
    const std::tm local = platform::localTime(static_cast<std::time_t>(listing.row(i).meta.mtime));
    char date[32];
    std::strftime(date, sizeof date, "%Y%m%d-%H%M%S", &local);
    const std::string expected =
        std::string(date) + "_" + std::to_string(i + 1) + "_" + listing.row(i).name;
    ASSERT_EQ(plan.rows[i].newName, expected) << i;
  }
  // Its natural order, sorted in parts and merged, is f0, f1, …, f30000 (listed shuffled).
  Listing shuffled("");
  for (std::size_t i = 0; i < kRows; ++i) shuffled.append(listing.row(i * 7919 % kRows), true);
  const std::vector<std::size_t> order = rowsInOrder(shuffled, NameOrder::Natural, false);
  ASSERT_EQ(order.size(), kRows);
  for (std::size_t i = 0; i < kRows; ++i)
    ASSERT_EQ(shuffled.row(order[i]).name, "f" + std::to_string(i) + ".txt") << i;
}

}  // namespace
}  // namespace netdisk
