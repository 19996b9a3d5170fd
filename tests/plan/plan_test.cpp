#include "plan/plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/row_texts.h"
#include "listing/words.h"
#include "support/gbk.h"
#include "support/listed_paths.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

using testing::gbk;

using Row = testing::ListedPath;

Listing listingOf(const std::vector<Row>& rows, const char* keyword) {
  return testing::listingOf(rows, keyword);
}

RenameRequest replacing(const char* search, const char* with) {
  return replaceRequest(gbk(search), gbk(with));
}

std::vector<std::string> checksOf(const Plan& plan) {
  std::vector<std::string> checks;
  for (const PlannedRow& row : plan.rows) checks.push_back(std::string(wordOf(row.check)));
  return checks;
}

TEST(PlanRename, EveryCheckInItsOrderOfPrecedence) {
  struct Case {
    const char* what;
    Row row;
    const char* search;
    const char* with;
    const char* check;
    const char* newName;
  };
  const Case cases[] = {
      {"ok", {"/d/KW a.txt"}, "KW", "X", "ok", "X a.txt"},
      {"unsendable beats all", {"/d/?KW.txt"}, "KW", "", "unsendable", "?.txt"},
      {"a name GBK lost", {"/d/KW a.txt", false, true, false}, "KW", "X", "unsendable", "X a.txt"},
      {"not selected", {"/d/KW a.txt", false, false}, "KW", "X", "not-selected", "X a.txt"},
      {"fuzzy match", {"/d/Русский.txt"}, "KW", "X", "not-matching", "Русский.txt"},
      {"case-folded match", {"/d/kw a.txt"}, "KW", "X", "ok", "X a.txt"},
      {"unchanged", {"/d/KW a.txt"}, "KW", "KW", "unchanged", "KW a.txt"},
      {"empty", {"/d/KW"}, "KW", "", "invalid-name", ""},
      {"slash", {"/d/KW a.txt"}, "KW", "a/b", "invalid-name", "a/b a.txt"},
      {"star", {"/d/KW a.txt"}, "KW", "*", "invalid-name", "* a.txt"},
      {"quote", {"/d/KW a.txt"}, "KW", "\"", "invalid-name", "\" a.txt"},
      {"control", {"/d/KW a.txt"}, "KW", "\t", "invalid-name", "\t a.txt"},
      {"outer space", {"/d/KW a.txt"}, "KW a", " b", "invalid-name", " b.txt"},
      {"leading dot", {"/d/KW.txt"}, "KW", "", "invalid-name", ".txt"},
      {"trailing dot", {"/d/a.KW"}, "KW", "", "invalid-name", "a."},
      {"GBK lacks it", {"/d/KW a.txt"}, "KW", "?", "invalid-name", "? a.txt"},
  };
  for (const Case& c : cases) {
    const Listing listing = listingOf({c.row}, "KW");
    const Plan plan = planRename(listing, replacing(c.search, c.with));
    EXPECT_EQ(wordOf(plan.rows[0].check), std::string(c.check)) << c.what;
    EXPECT_EQ(plan.rows[0].newName, gbk(c.newName)) << c.what;
    EXPECT_EQ(plan.order.size(), std::string(c.check) == "ok" ? 1u : 0u) << c.what;
  }
  const Listing excluded = listingOf({{"/d/KW tmp.txt"}}, "KW");
  const RenameRequest insert = insertRequest("KW", "-", "tmp", InsertPosition::Before);
  const Plan excludedPlan = planRename(excluded, insert);
  EXPECT_EQ(excludedPlan.rows[0].check, Check::Excluded);
  EXPECT_EQ(excludedPlan.rows[0].newName, excluded.row(0).name);
  // Over 255 bytes of UTF-8: 86 CJK characters are 258 bytes, 172 in GBK.
  std::string longName;
  for (int i = 0; i < 86; ++i) longName += "长";
  const Listing tooLong = listingOf({{"/d/KW"}}, "KW");
  const Plan tooLongPlan = planRename(tooLong, replacing("KW", longName.c_str()));
  EXPECT_EQ(tooLongPlan.rows[0].check, Check::InvalidName);
  EXPECT_EQ(reasonOf({Check::InvalidName, {}, tooLongPlan.rows[0].problem, false, {}}),
            gbk("新文件名超过 255 字节"));
}

TEST(PlanRename, NamesAreJudgedAsTheServiceJudgesThem) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    RenameRequest request;
    std::vector<std::string> checks;
  };
  const Case cases[] = {
      // The ideographic space is white space to the service, at either end.
      {"wide space in front", {{"/d/KW a.txt"}}, affixRequest(gbk("\u3000"), {}), {"invalid-name"}},
      {"wide space at the end", {{"/d/KW a"}}, affixRequest({}, gbk("\u3000")), {"invalid-name"}},
      {"wide space inside", {{"/d/aKWb.txt"}}, replacing("KW", "\u3000"), {"ok"}},
      // The euro sign is one byte of code page 936: the keyword after it is found.
      {"euro before the keyword", {{"/d/\u20acKW.txt"}}, replacing("KW", "X"), {"ok"}},
      // A name taken in another case is taken: the service compares names so.
      {"taken in another case",
       {{"/d/KW.txt"}, {"/d/x.txt"}},
       replacing("KW", "X"),
       {"exists", "not-matching"}},
      {"taking another case of a name that moves away",
       {{"/d/KW.txt"}, {"/d/x.txt", false, false}},
       replacing("KW", "X"),
       {"exists", "not-selected"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Plan plan = planRename(listingOf(c.rows, "KW"), c.request);
    EXPECT_EQ(checksOf(plan), c.checks);
  }
  const Plan wide = planRename(listingOf({{"/d/KW a.txt"}}, "KW"), affixRequest(gbk("\u3000"), {}));
  EXPECT_EQ(reasonOf({Check::InvalidName, {}, wide.rows[0].problem, false, {}}),
            gbk("新文件名首尾有空格"));
}

TEST(PlanRename, NamesGbkCannotTellApartAreAllListedAndNoneSent) {
  // "a\u00e0.txt" and "a\u00e1.txt" both lose their accented letter to "?".
  Listing listing(gbk("KW"));
  for (const std::uint64_t id : {11u, 12u}) {
    ListedFile row;
    row.path = "/d/KW a?.txt";
    row.name = "KW a?.txt";
    row.fsId = id;
    EXPECT_TRUE(listing.append(row, /*exact=*/false));
  }
  ListedFile again = listing.row(0);  // the same file listed by a second page
  EXPECT_FALSE(listing.append(again, false));
  ASSERT_EQ(listing.size(), 2u);
  const Plan plan = planRename(listing, replacing("KW", "X"));
  EXPECT_EQ(checksOf(plan), (std::vector<std::string>{"unsendable", "unsendable"}));
  EXPECT_EQ(reasonOf({plan.rows[1].check, listing.row(1).problem, plan.rows[1].problem, false, {}}),
            gbk("名称含无法表示的字符，不能安全发送"));
}

TEST(PlanRename, ARuleThatCannotGiveAWholeNameRenamesNothing) {
  // A regex that hits the engine's limits after a first match would give a name replaced in
  // part: the row is refused with the reason.
  Rule limited;
  limited.kind = RuleKind::Regex;
  limited.find = "(a|aa)+b|x";
  limited.with = "y";
  RenameRequest request;
  request.rules = {limited};
  const Listing listing =
      listingOf({{("/d/x" + std::string(60, 'a') + ".txt").c_str()}, {"/d/x.txt"}}, "");
  const Plan plan = planRename(listing, request);
  EXPECT_EQ(checksOf(plan), (std::vector<std::string>{"invalid-name", "ok"}));
  EXPECT_EQ(plan.rows[0].newName, listing.row(0).name);
  EXPECT_EQ(reasonOf({Check::InvalidName, {}, plan.rows[0].problem, false, {}}),
            gbk("正则表达式在此名称上超出匹配限制，未改名"));

  // A counter whose numbers do not fit in 64 bits is a rule error that names it.
  for (const char* counter :
       {"${start=9223372036854775807}", "${start=-9223372036854775808,increment=-1}",
        "${start=1,increment=9223372036854775807}"}) {
    SCOPED_TRACE(counter);
    const Plan overflow =
        planRename(listingOf({{"/d/a.txt"}, {"/d/b.txt"}}, ""), affixRequest(gbk(counter), {}));
    ASSERT_TRUE(overflow.ruleError);
    EXPECT_EQ(overflow.ruleError->fault, RuleFault::CounterRange);
    EXPECT_TRUE(overflow.order.empty());
    EXPECT_NE(ruleErrorText(*overflow.ruleError).find("64 bits"), std::string::npos);
  }
  // The largest number that fits is written whole, and so is the smallest.
  const Plan last = planRename(listingOf({{"/d/a.txt"}}, ""),
                               affixRequest(gbk("${start=9223372036854775807}-"), {}));
  EXPECT_EQ(last.rows[0].newName, "9223372036854775807-a.txt");
  const Plan least = planRename(listingOf({{"/d/a.txt"}}, ""),
                                affixRequest(gbk("${start=-9223372036854775808}-"), {}));
  EXPECT_EQ(least.rows[0].newName, "-9223372036854775808-a.txt");
}

TEST(PlanRename, TheListingIsNeverWritten) {
  const Listing listing = listingOf({{"/d/KW a.txt"}, {"/d/KW b.txt", false, false}}, "KW");
  const Listing copy = listing;
  const Plan plan = planRename(listing, replacing("KW", "X"));
  for (std::size_t i = 0; i < listing.size(); ++i) {
    EXPECT_EQ(listing.row(i).name, copy.row(i).name);
    EXPECT_EQ(listing.row(i).selected, copy.row(i).selected);
  }
  // Planned twice, the same plan: it is a value of the listing and the request.
  const Plan again = planRename(listing, replacing("KW", "X"));
  EXPECT_EQ(checksOf(plan), checksOf(again));
  EXPECT_EQ(plan.order, again.order);
}

TEST(PlanRename, NamesThatWouldCollideAreDuplicatesOrExisting) {
  Listing listing = listingOf({{"/d/KW1.txt"},
                               {"/d/kw1.txt"},  // both become X1.txt: ASCII case ignored
                               {"/e/KW2.txt"},
                               {"/e/X2.txt"},  // listed and staying: KW2 cannot take its name
                               {"/f/KW3.txt"},
                               {"/g/KW3.txt"}},  // same name in other folders: fine
                              "KW");
  const Plan plan = planRename(listing, replacing("KW", "X"));
  EXPECT_EQ(checksOf(plan), (std::vector<std::string>{"duplicate", "duplicate", "exists",
                                                      "not-matching", "ok", "ok"}));
  EXPECT_EQ(plan.order, (std::vector<size_t>{4, 5}));
  // Each says which other row it collides with.
  EXPECT_EQ(plan.rows[0].other, 1u);
  EXPECT_EQ(plan.rows[1].other, 0u);
  EXPECT_EQ(plan.rows[2].other, 3u);
  EXPECT_EQ(renameSummary(plan), gbk("将重命名 2 个，跳过 4 个（不含关键字 1，重名 2，已存在 1）"));

  // Three rows onto one name: all three are duplicates, each naming the first or, the first, the
  // second; rows of other names among them are not touched.
  const Listing three = listingOf({{"/d/KW a"}, {"/d/KW b"}, {"/d/other KW"}, {"/d/KW c"}}, "KW");
  RenameRequest everyName;
  Rule regex;
  regex.kind = RuleKind::Regex;
  regex.find = "^KW .*";
  regex.with = "same";
  everyName.rules = {regex};
  const Plan same = planRename(three, everyName);
  EXPECT_EQ(checksOf(same),
            (std::vector<std::string>{"duplicate", "duplicate", "unchanged", "duplicate"}));
  EXPECT_EQ(same.rows[0].other, 1u);
  EXPECT_EQ(same.rows[1].other, 0u);
  EXPECT_EQ(same.rows[3].other, 0u);

  // A case-only rename of a file is no collision.
  const Listing caseOnly = listingOf({{"/d/readme KW.md"}}, "KW");
  EXPECT_EQ(planRename(caseOnly, replacing("readme", "README")).rows[0].check, Check::Ok);
}

TEST(PlanRename, AChainInOneFolderIsOrderedSoThatItWorks) {
  // 1 -> 11 takes the name of 11, which moves on to 111 first.
  const Listing shifted = listingOf({{"/d/1"}, {"/d/11"}, {"/e/11"}}, "");
  const RenameRequest prefixOne = affixRequest("1", "");
  const Plan plan = planRename(shifted, prefixOne);
  EXPECT_EQ(checksOf(plan), (std::vector<std::string>{"ok", "ok", "ok"}));
  EXPECT_EQ(plan.order, (std::vector<size_t>{1, 0, 2}));

  // ab -> bb while bb stays bb: the target is taken for good.
  const Listing taken = listingOf({{"/d/ab"}, {"/d/bb"}}, "");
  EXPECT_EQ(checksOf(planRename(taken, replacing("a", "b"))),
            (std::vector<std::string>{"exists", "unchanged"}));
}

TEST(PlanRename, FilesInsideAFolderGoBeforeIt) {
  const Listing listing = listingOf({{"/KW", true},
                                     {"/KW/KW a.txt"},
                                     {"/other/KW b.txt"},
                                     {"/KW/sub/KW c.txt"},
                                     {"/KW/sub", false}},
                                    "KW");
  const Plan plan = planRename(listing, replacing("KW", "X"));
  ASSERT_EQ(plan.order.size(), 4u);
  EXPECT_EQ(plan.order, (std::vector<size_t>{1, 2, 3, 0}));
}

TEST(PlanDelete, LeavesFoldersOutUnlessAskedAndChecksLikeARename) {
  const std::vector<Row> rows = {{"/KW", true},    {"/KW/KW a.txt"}, {"/d/KW b.txt"},
                                 {"/d/other.txt"}, {"/d/?KW.txt"},   {"/d/KW c.txt", false, false}};
  const Listing listing = listingOf(rows, "KW");
  const Plan plan = planDelete(listing, DeleteRequest{false, {}});
  EXPECT_EQ(checksOf(plan), (std::vector<std::string>{"folder", "ok", "ok", "not-matching",
                                                      "unsendable", "not-selected"}));
  EXPECT_EQ(plan.order, (std::vector<size_t>{1, 2}));
  EXPECT_EQ(deleteSummary(plan),
            gbk("将删除 2 个，跳过 4 个（不含关键字 1，无法发送 1，未选中 1，文件夹 1）"));
}

TEST(PlanDelete, EveryListedRowInsideAFolderThatGoesGoesWithIt) {
  // A fuzzy search lists the folder, a file inside that holds the keyword, one that does not,
  // one the user unticked, and a folder inside: the folder takes them all with it.
  const Listing listing = listingOf({{"/文档/周报", true},
                                     {"/文档/周报/周报 1.doc"},
                                     {"/文档/周报/notes.txt"},
                                     {"/文档/周报/周报 2.doc", false, false},
                                     {"/文档/周报/旧", true},
                                     {"/文档/周报/旧/周报 0.doc"},
                                     {"/文档/周报 3.doc"}},
                                    "周报");
  const Plan plan = planDelete(listing, DeleteRequest{true, {}});
  EXPECT_EQ(plan.order, (std::vector<size_t>{0, 6}));
  for (const std::size_t inside : {1u, 2u, 3u, 4u, 5u}) {
    EXPECT_EQ(plan.rows[inside].check, Check::Ok) << inside;
    EXPECT_EQ(plan.rows[inside].carrier, 0u) << inside;
  }
  EXPECT_EQ(plan.rows[6].carrier, kNoRow);
  EXPECT_EQ(deleteSummary(plan), gbk("将删除 7 个（随文件夹删除 5）"));
  // Without folders, the rows inside go on their own, each by its own check.
  const Plan files = planDelete(listing, DeleteRequest{false, {}});
  EXPECT_EQ(checksOf(files),
            (std::vector<std::string>{"folder", "ok", "not-matching", "not-selected",
                                      "not-matching", "ok", "ok"}));
  EXPECT_EQ(files.carried, 0u);
}

TEST(PlanRename, FiltersLeaveOtherRowsFilteredInEveryBatch) {
  const Listing listing = listingOf(
      {{"/v/KW 1.MKV"}, {"/v/KW 2.mp4"}, {"/v/KW 3.srt"}, {"/v/KW dir", true}, {"/v/KW noext"}},
      "KW");
  struct Case {
    Filter::Kinds only;
    std::vector<Text> extensions;
    std::vector<std::string> checks;
  } cases[] = {
      {Filter::Kinds::All, {}, {"ok", "ok", "ok", "ok", "ok"}},
      {Filter::Kinds::Files, {}, {"ok", "ok", "ok", "filtered", "ok"}},
      {Filter::Kinds::Folders, {}, {"filtered", "filtered", "filtered", "ok", "filtered"}},
      {Filter::Kinds::All, {"mkv", "mp4"}, {"ok", "ok", "filtered", "filtered", "filtered"}},
  };
  for (const Case& c : cases) {
    RenameRequest request = replacing("KW", "X");
    request.filter.only = c.only;
    request.filter.extensions = c.extensions;
    const Plan plan = planRename(listing, request);
    EXPECT_EQ(checksOf(plan), c.checks);
    // A filtered row keeps its name in the preview.
    for (size_t i = 0; i < plan.rows.size(); ++i) {
      if (plan.rows[i].check == Check::Filtered) {
        EXPECT_EQ(plan.rows[i].newName, listing.row(i).name);
      }
    }
    DeleteRequest remove{true, request.filter};
    EXPECT_EQ(checksOf(planDelete(listing, remove)), c.checks);
  }
}

TEST(PlanRename, TheCounterCountsTheRowsRenamedInTheOrderShown) {
  const Listing listing =
      listingOf({{"/e/b.mkv"}, {"/e/a.mkv"}, {"/e/skip.mkv", false, false}, {"/e/c.mkv"}}, "");
  RenameRequest request = affixRequest("E${padding=2} ", "");
  // List order; the row left out is not counted (it shows the next number).
  Plan plan = planRename(listing, request);
  EXPECT_EQ(plan.rows[0].newName, "E01 b.mkv");
  EXPECT_EQ(plan.rows[1].newName, "E02 a.mkv");
  EXPECT_EQ(plan.rows[3].newName, "E03 c.mkv");
  // The order the window shows (sorted by name).
  request.counterOrder = {1, 0, 2, 3};
  plan = planRename(listing, request);
  EXPECT_EQ(plan.rows[1].newName, "E01 a.mkv");
  EXPECT_EQ(plan.rows[0].newName, "E02 b.mkv");
  EXPECT_EQ(plan.rows[3].newName, "E03 c.mkv");
  // Over ten thousand rows the numbers grow past the padding, never collide.
  std::vector<Row> many;
  std::vector<std::string> paths;
  for (int i = 0; i < 10500; ++i) paths.push_back("/m/" + std::to_string(i) + ".txt");
  for (const std::string& path : paths) many.push_back({path.c_str()});
  const Plan numbered = planRename(listingOf(many, ""), affixRequest("${padding=4}_", ""));
  EXPECT_EQ(numbered.order.size(), 10500u);
  EXPECT_EQ(numbered.rows[9998].newName, "9999_9998.txt");
  EXPECT_EQ(numbered.rows[10499].newName, "10500_10499.txt");
}

// A preview's first look at the rows in view agrees with the whole plan on their new names and
// on every check that needs no other row; only the checks that compare rows come later.
TEST(PlanRename, AFirstLookAtSomeRowsAgreesWithTheWholePlan) {
  const Listing listing = listingOf({{"/e/a 1.mkv"},
                                     {"/e/b 1.mkv"},
                                     {"/e/a 2.mkv"},
                                     {"/e/keep.mkv"},
                                     {"/e/skip 1.mkv", false, false},
                                     {"/e/c 1.mkv"},
                                     {"/e/d 1.mkv"}},
                                    "");
  struct Case {
    const char* name;
    RenameRequest request;
  };
  RenameRequest counted = affixRequest("${padding=2} ", "");
  counted.counterOrder = {6, 5, 4, 3, 2, 1, 0};
  const std::vector<Case> cases = {
      {"a replace that makes a duplicate and an existing name", replacing(" 1", " 2")},
      {"a name with a character the service refuses", replacing(" 1", "?")},
      {"a counter in the order shown", counted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Plan whole = planRename(listing, c.request);
    const std::vector<std::size_t> inView = {5, 4, 1, 0};
    const Plan first = planRenameRows(listing, c.request, inView);
    for (const std::size_t row : inView) {
      SCOPED_TRACE(row);
      EXPECT_EQ(first.rows[row].newName, whole.rows[row].newName);
      const Check check = whole.rows[row].check;
      const bool comparesRows = check == Check::Duplicate || check == Check::Exists;
      EXPECT_EQ(first.rows[row].check, comparesRows ? Check::Ok : check);
    }
  }
  // The rows that make a duplicate and an existing name are seen by the whole plan only.
  const Plan whole = planRename(listing, replacing(" 1", " 2"));
  EXPECT_EQ(whole.rows[0].check, Check::Exists);
}

TEST(PlanRename, RulesThatCannotBeUsedOrMakeNoNameRenameNothing) {
  const Listing listing = listingOf({{"/r/KW.txt"}, {"/r/KW 2.txt"}}, "KW");
  Rule bad;
  bad.kind = RuleKind::Regex;
  bad.find = "(";
  RenameRequest broken;
  broken.rules = {bad};
  const Plan refused = planRename(listing, broken);
  EXPECT_TRUE(refused.order.empty());
  ASSERT_TRUE(refused.ruleError);
  EXPECT_EQ(refused.ruleError->fault, RuleFault::Pattern);
  EXPECT_NE(ruleErrorText(*refused.ruleError).find("rule 1: the pattern does not compile"),
            std::string::npos);
  EXPECT_NE(codepage::gbkToUtf8(renameSummary(refused)).find("规则有误"), std::string::npos);
  // A rule that takes the whole name leaves an empty one: invalid, never sent.
  Rule all;
  all.kind = RuleKind::Regex;
  all.find = ".*";
  RenameRequest emptying;
  emptying.rules = {all};
  const Plan empty = planRename(listing, emptying);
  EXPECT_EQ(checksOf(empty), (std::vector<std::string>{"invalid-name", "invalid-name"}));
  EXPECT_EQ(reasonOf({Check::InvalidName, {}, empty.rows[0].problem, false, {}}),
            gbk("新文件名为空"));
}

}  // namespace
}  // namespace netdisk

namespace netdisk {
namespace {

// A rename table's lines that name no listed file are counted and named in the summary.
TEST(PlanRename, ATablesLinesForNoListedFileAreNamed) {
  const Listing listing = listingOf({{"/d/a.txt"}, {"/d/b.txt"}}, "");
  RenameRequest request;
  Rule mapping;
  mapping.kind = RuleKind::Mapping;
  mapping.table = std::make_shared<const RenameTable>(
      RenameTable{{"/d/a.txt", "x.txt"}, {"/d/gone.txt", "y.txt"}, {"/e/a.txt", "z.txt"}});
  request.rules = {mapping};
  const Plan plan = planRename(listing, request);
  EXPECT_EQ(plan.unmatchedTableLines, (std::vector<Text>{"/d/gone.txt", "/e/a.txt"}));
  EXPECT_EQ(
      codepage::gbkToUtf8(renameSummary(plan)),
      "将重命名 1 个，跳过 1 个（不变 1）；对照表中 2 行没有对应的文件：/d/gone.txt、/e/a.txt");
  request.rules[0].table = std::make_shared<const RenameTable>(RenameTable{{"/d/a.txt", "x.txt"}});
  EXPECT_TRUE(planRename(listing, request).unmatchedTableLines.empty());
}

TEST(Filter, AnExtensionListReadsAlikeInEveryFrontEnd) {
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"mkv,mp4", {"mkv", "mp4"}},
      {".mkv, .MP4", {"mkv", "MP4"}},
      {"mkv，mp4；srt、ass", {"mkv", "mp4", "srt", "ass"}},
      {" mkv\tmp4  ", {"mkv", "mp4"}},
      {"..tar.gz,,", {"tar.gz"}},
      {",. ,", {}},
      {"视频,影片", {"视频", "影片"}},
  };
  for (const auto& [written, read] : cases) {
    SCOPED_TRACE(written);
    std::vector<std::string> got;
    for (const Text& extension : readExtensions(testing::gbk(written)))
      got.push_back(codepage::gbkToUtf8(extension));
    EXPECT_EQ(got, read);
  }
}

}  // namespace
}  // namespace netdisk
