#include "plan/plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/row_texts.h"
#include "support/gbk.h"

namespace netdisk {
namespace {

using testing::gbk;

struct Row {
  const char* path;
  bool folder = false;
  bool selected = true;
  bool exact = true;
};

Listing listingOf(const std::vector<Row>& rows, const char* keyword) {
  Listing listing;
  listing.reset(gbk(keyword));
  for (const Row& r : rows) {
    ListedFile file;
    file.path = gbk(r.path);
    file.name = file.path.substr(file.path.rfind('/') + 1);
    file.isDir = r.folder;
    file.selected = r.selected;
    file.exact = r.exact;
    listing.append(file);
  }
  return listing;
}

RenameRequest replacing(const char* search, const char* with) {
  RenameRequest request;
  request.search = gbk(search);
  request.replacement = gbk(with);
  return request;
}

std::vector<std::string> checksOf(const Listing& listing) {
  std::vector<std::string> checks;
  for (const ListedFile& row : listing.rows()) checks.push_back(checkWord(row.check));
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
      {"GBK lacks it", {"/d/KW a.txt"}, "KW", "?", "invalid-name", "? a.txt"},
  };
  for (const Case& c : cases) {
    Listing listing = listingOf({c.row}, "KW");
    const Plan plan = planRename(listing, replacing(c.search, c.with));
    EXPECT_EQ(checkWord(listing.row(0).check), std::string(c.check)) << c.what;
    EXPECT_EQ(listing.row(0).newName, gbk(c.newName)) << c.what;
    EXPECT_EQ(plan.order.size(), std::string(c.check) == "ok" ? 1u : 0u) << c.what;
  }
  Listing excluded = listingOf({{"/d/KW tmp.txt"}}, "KW");
  RenameRequest insert;
  insert.mode = RenameMode::Insert;
  insert.search = "KW";
  insert.insertText = "-";
  insert.exclusion = "tmp";
  planRename(excluded, insert);
  EXPECT_EQ(excluded.row(0).check, Check::Excluded);
  EXPECT_EQ(excluded.row(0).newName, excluded.row(0).name);
  // Over 255 bytes of UTF-8: 86 CJK characters are 258 bytes, 172 in GBK.
  std::string longName;
  for (int i = 0; i < 86; ++i) longName += "长";
  Listing tooLong = listingOf({{"/d/KW"}}, "KW");
  planRename(tooLong, replacing("KW", longName.c_str()));
  EXPECT_EQ(tooLong.row(0).check, Check::InvalidName);
  EXPECT_EQ(reasonOf([&] {
              ListedFile row = tooLong.row(0);
              row.status = RowStatus::Skipped;
              return row;
            }()),
            gbk("新文件名超过 255 字节"));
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
  EXPECT_EQ(checksOf(listing), (std::vector<std::string>{"duplicate", "duplicate", "exists",
                                                         "not-matching", "ok", "ok"}));
  EXPECT_EQ(plan.order, (std::vector<size_t>{4, 5}));
  EXPECT_EQ(renameSummary(plan), gbk("将重命名 2 个，跳过 4 个（不含关键字 1，重名 2，已存在 1）"));

  // A case-only rename of a file is no collision.
  Listing caseOnly = listingOf({{"/d/readme KW.md"}}, "KW");
  planRename(caseOnly, replacing("readme", "README"));
  EXPECT_EQ(caseOnly.row(0).check, Check::Ok);
}

TEST(PlanRename, AChainInOneFolderIsOrderedSoThatItWorks) {
  // 1 -> 11 takes the name of 11, which moves on to 111 first.
  Listing shifted = listingOf({{"/d/1"}, {"/d/11"}, {"/e/11"}}, "");
  RenameRequest prefixOne;
  prefixOne.mode = RenameMode::Affix;
  prefixOne.prefix = "1";
  const Plan plan = planRename(shifted, prefixOne);
  EXPECT_EQ(checksOf(shifted), (std::vector<std::string>{"ok", "ok", "ok"}));
  EXPECT_EQ(plan.order, (std::vector<size_t>{1, 0, 2}));

  // ab -> bb while bb stays bb: the target is taken for good.
  Listing taken = listingOf({{"/d/ab"}, {"/d/bb"}}, "");
  planRename(taken, replacing("a", "b"));
  EXPECT_EQ(checksOf(taken), (std::vector<std::string>{"exists", "unchanged"}));
}

TEST(PlanRename, FilesInsideAFolderGoBeforeIt) {
  Listing listing = listingOf({{"/KW", true},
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
  Listing without = listingOf(rows, "KW");
  const Plan plan = planDelete(without, {false});
  EXPECT_EQ(checksOf(without), (std::vector<std::string>{"folder", "ok", "ok", "not-matching",
                                                         "unsendable", "not-selected"}));
  EXPECT_EQ(plan.order, (std::vector<size_t>{1, 2}));
  EXPECT_EQ(deleteSummary(plan),
            gbk("将删除 2 个，跳过 4 个（不含关键字 1，无法发送 1，未选中 1，文件夹 1）"));
  Listing with = listingOf(rows, "KW");
  EXPECT_EQ(planDelete(with, {true}).order, (std::vector<size_t>{0, 1, 2}));
}

}  // namespace
}  // namespace netdisk
