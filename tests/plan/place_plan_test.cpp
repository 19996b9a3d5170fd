// Moves and copies planned: each row's destination and its checks, names taken in the
// destination, clashes numbered, and rings of names laid out in two steps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "listing/words.h"
#include "plan/plan.h"
#include "support/gbk.h"
#include "support/listed_paths.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

using testing::gbk;
using Row = testing::ListedPath;

// Plans hold names in GBK; expectations are written in UTF-8, so each name is converted before
// comparing.
std::string utf8(const Text& text) { return codepage::gbkToUtf8(text); }

// folders is optional; when given, its names map lists the names each destination folder already
// holds, and planPlace checks new names against them.
PlaceRequest placing(Operation operation, const char* dest,
                     std::shared_ptr<FolderNames> folders = nullptr) {
  PlaceRequest request;
  request.operation = operation;
  request.dest = gbk(dest);
  request.folders = std::move(folders);
  return request;
}

// "check dest/newName" per row ("check" alone when the row has no destination).
std::vector<std::string> outcomeOf(const Plan& plan) {
  // Each row prints as "check dest/newName"; for the root the slash is skipped, so dest "/" with
  // "x.txt" gives "/x.txt" and not "//x.txt".
  std::vector<std::string> rows;
  for (const PlannedRow& row : plan.rows) {
    std::string text(wordOf(row.check));
    // A destination that cannot be read leaves dest empty, so that row prints its check alone, as
    // in "invalid-dest".
    if (!row.dest.empty())
      text += " " + utf8(row.dest) + (row.dest == "/" ? "" : "/") + utf8(row.newName);
    rows.push_back(text);
  }
  return rows;
}

TEST(PlanPlace, EachRowsDestinationAndItsCheck) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    Operation operation;
    const char* dest;
    std::vector<std::string> expected;
  };
  // ${ext} is lower-cased and a name without one gets 无扩展名; "/ab" is not inside "/a", so only
  // whole path segments make a subtree; in "into a folder that moves" the folder /q/txt itself
  // goes to /q/无扩展名, so x.txt cannot go into /q/txt.
  const Case cases[] = {
      {"by extension",
       {{"/a/x.TXT"}, {"/a/y"}},
       Operation::Move,
       "/按类/${ext}",
       {"ok /按类/txt/x.TXT", "ok /按类/无扩展名/y"}},
      {"by folder", {{"/a/b/x.txt"}}, Operation::Move, "/整理/${parent}/", {"ok /整理/b/x.txt"}},
      {"to the root", {{"/a/x.txt"}}, Operation::Move, "/", {"ok /x.txt"}},
      {"same place", {{"/a/x.txt"}}, Operation::Move, "/a", {"unchanged /a/x.txt"}},
      {"a copy in place", {{"/a/x.txt"}}, Operation::Copy, "/a", {"unchanged /a/x.txt"}},
      {"empty segment", {{"/a/x.txt"}}, Operation::Move, "/b//c", {"invalid-dest"}},
      {"dot segment", {{"/a/x.txt"}}, Operation::Move, "/b/../c", {"invalid-dest"}},
      {"bad folder name", {{"/a/x.txt"}}, Operation::Move, "/b/c:d", {"invalid-dest"}},
      {"folder into itself", {{"/a", true}}, Operation::Move, "/a", {"invalid-dest /a/a"}},
      {"folder into its own", {{"/a", true}}, Operation::Copy, "/a/b", {"invalid-dest /a/b/a"}},
      {"a name alike is no subtree", {{"/a", true}}, Operation::Move, "/ab", {"ok /ab/a"}},
      {"into a folder that moves",
       {{"/q/txt", true}, {"/a/x.txt"}},
       Operation::Move,
       "/q/${ext}",
       {"ok /q/无扩展名/txt", "invalid-dest /q/txt/x.txt"}},
      // The service compares names with ASCII case ignored: one target, two rows.
      {"duplicate",
       {{"/a/x.txt"}, {"/b/X.txt"}},
       Operation::Move,
       "/c",
       {"duplicate /c/x.txt", "duplicate /c/X.txt"}},
      // A listed row of the destination that moves away frees its name; one that a copy
      // leaves there does not.
      {"a move frees",
       {{"/c/x.txt"}, {"/c2/X.TXT"}},
       Operation::Move,
       "/${parent}2",
       {"ok /c2/x.txt", "ok /c22/X.TXT"}},
      {"a copy does not",
       {{"/c/x.txt"}, {"/c2/X.TXT"}},
       Operation::Copy,
       "/${parent}2",
       {"exists /c2/x.txt", "ok /c22/X.TXT"}},
      {"onto a row that stays",
       {{"/c/x.txt"}, {"/a/x.txt"}},
       Operation::Move,
       "/c",
       {"unchanged /c/x.txt", "exists /c/x.txt"}},
  };
  // Each case is planned on its own listing, and none of these destinations should give a rule
  // error.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Plan plan = planPlace(testing::listingOf(c.rows), placing(c.operation, c.dest));
    EXPECT_FALSE(plan.ruleError);
    EXPECT_EQ(outcomeOf(plan), c.expected);
  }
}

TEST(PlanPlace, NamesTheDestinationHoldsAreTakenOrNumbered) {
  // /到 already holds a.txt, A (1).TXT and b, so a.txt and A.txt collide with each other and /三/b
  // meets a held name, while /到/b.txt is already in place and stays unchanged.
  auto folders = std::make_shared<FolderNames>();
  folders->names[gbk("/到")] = {gbk("a.txt"), gbk("A (1).TXT"), gbk("b")};
  const Listing listing =
      testing::listingOf({{"/一/a.txt"}, {"/二/A.txt"}, {"/三/b"}, {"/三/c.txt"}, {"/到/b.txt"}});
  PlaceRequest request = placing(Operation::Move, "/到", folders);
  EXPECT_EQ(outcomeOf(planPlace(listing, request)),
            (std::vector<std::string>{"duplicate /到/a.txt", "duplicate /到/A.txt", "exists /到/b",
                                      "ok /到/c.txt", "unchanged /到/b.txt"}));
  // When numbering, held names and numbers taken by earlier rows are both skipped with case
  // ignored: "A (1).TXT" is held, so a.txt gets (2), A.txt gets (3) and b gets (1).
  request.naming.onClash = OnClash::Number;
  const Plan numbered = planPlace(listing, request);
  EXPECT_EQ(outcomeOf(numbered),
            (std::vector<std::string>{"ok /到/a (2).txt", "ok /到/A (3).txt", "ok /到/b (1)",
                                      "ok /到/c.txt", "unchanged /到/b.txt"}));
  // Only the four rows that move are sent; the unchanged row is not.
  EXPECT_EQ(numbered.order.size(), 4u);
}

TEST(PlanRename, ANameTakenIsNumberedWhenAsked) {
  // b.txt and "b (1).txt" stay and hold their names; a.txt and A.TXT would both take b.txt.
  const Listing listing = testing::listingOf(
      {{"/d/a.txt"}, {"/d/A.TXT"}, {"/d/b.txt"}, {"/d/c.txt"}, {"/d/b (1).txt"}});
  // Both a.txt and A.TXT become b.txt, which is held by a row that stays, and "b (1).txt" is held
  // too, so the numbers start at 2.
  RenameRequest request = replaceRequest(gbk("a"), gbk("b"));
  request.onClash = OnClash::Number;
  const Plan plan = planRename(listing, request);
  std::vector<std::string> names;
  for (const PlannedRow& row : plan.rows)
    names.push_back(utf8(row.newName) + " " + std::string(wordOf(row.check)));
  EXPECT_EQ(names, (std::vector<std::string>{"b (2).txt ok", "b (3).TXT ok", "b.txt unchanged",
                                             "c.txt unchanged", "b (1).txt unchanged"}));
}

// The destination asks for $2, but the pattern has a single group. The fault is marked as inDest
// and no row is ordered; a counter in the destination is refused as well.
TEST(PlanPlace, ADestinationThatCannotBeReadRenamesNothing) {
  Rule regex;
  regex.kind = RuleKind::Regex;
  regex.find = gbk("(\\d+)");
  regex.with = gbk("$1");
  PlaceRequest request = placing(Operation::Move, "/按号/$2");
  request.naming.rules = {regex};
  const Plan plan = planPlace(testing::listingOf({{"/a/12.txt"}}), request);
  ASSERT_TRUE(plan.ruleError);
  EXPECT_TRUE(plan.ruleError->inDest);
  EXPECT_EQ(plan.ruleError->fault, RuleFault::GroupNumber);
  EXPECT_TRUE(plan.order.empty());
  request.dest = gbk("/按号/${start=1}");
  EXPECT_EQ(planPlace(testing::listingOf({{"/a/12.txt"}}), request).ruleError->fault,
            RuleFault::DestCounter);
}

TEST(PlanRename, RingsOfNamesGoInTwoStepsThroughNamesNoListedRowHas) {
  // A swap, a rotation of three, and a row that waits for the swap.
  const Listing listing = testing::listingOf(
      {{"/s/A.txt"}, {"/s/B.txt"}, {"/s/A.txt.~1"}, {"/r/1"}, {"/r/2"}, {"/r/3"}, {"/s/C.txt"}});
  // The table maps each full listed path to a new name within its own folder.
  auto table = std::make_shared<RenameTable>();
  for (const auto& [from, to] :
       std::vector<std::pair<const char*, const char*>>{{"/s/A.txt", "B.txt"},
                                                        {"/s/B.txt", "A.txt"},
                                                        {"/r/1", "2"},
                                                        {"/r/2", "3"},
                                                        {"/r/3", "1"},
                                                        {"/s/C.txt", "C2.txt"}})
    (*table)[gbk(from)] = gbk(to);
  RenameRequest request;
  Rule mapping;
  mapping.kind = RuleKind::Mapping;
  mapping.table = table;
  request.rules = {mapping};
  // A ring member first moves to a temporary name ending in ".~N", where N is the lowest number no
  // listed name has. /s/A.txt.~1 is listed, so A.txt gets ".~2". C.txt is not part of a ring, so
  // it has no via.
  Plan plan = planRename(listing, request);
  // Every row of a ring is sent, by way of a temporary name; a listed name is never one.
  EXPECT_EQ(plan.byCheck[static_cast<std::size_t>(Check::Ok)], 6u);
  EXPECT_EQ(utf8(plan.rows[0].via), "A.txt.~2");
  EXPECT_EQ(utf8(plan.rows[1].via), "B.txt.~1");
  EXPECT_EQ(utf8(plan.rows[3].via), "1.~1");
  EXPECT_TRUE(plan.rows[6].via.empty());

  Listing laidOut = listing;
  // splitSteps appends one row for each ring member's second step: 7 rows plus 5 gives 12. The
  // order then sends every first step before any second step, so each temporary name is in place
  // before the name it frees is taken.
  splitSteps(laidOut, plan);
  ASSERT_EQ(laidOut.size(), 12u);
  // First steps to the temporary names, then the second steps to the names they free.
  std::vector<std::string> sent;
  // The appended rows already carry their temporary paths, so the second steps print from names
  // such as /s/A.txt.~2.
  for (const std::size_t row : plan.order)
    sent.push_back(utf8(laidOut.row(row).path) + " -> " + utf8(plan.rows[row].newName));
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "/s/A.txt -> A.txt.~2", "/s/B.txt -> B.txt.~1", "/r/1 -> 1.~1",
                      "/r/2 -> 2.~1", "/r/3 -> 3.~1", "/s/C.txt -> C2.txt", "/s/A.txt.~2 -> B.txt",
                      "/s/B.txt.~1 -> A.txt", "/r/1.~1 -> 2", "/r/2.~1 -> 3", "/r/3.~1 -> 1"}));
  // Row 7, the first appended row, is A.txt's second step. The two rows link to each other, and
  // row 0 no longer has a via once the steps are split.
  EXPECT_EQ(plan.rows[7].firstStep, 0u);
  EXPECT_EQ(plan.rows[0].secondStep, 7u);
  EXPECT_TRUE(plan.rows[0].via.empty());
}

}  // namespace
}  // namespace netdisk
