// Renames against netdisk-sim: what the account holds afterwards is the reference.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sim_batch.h"

namespace netdisk::testing {
namespace {

TEST(RenameAgainstSim, EachRuleRenamesExactlyThePlannedRows) {
  SimBatch b(
      {"/d/KW report.txt", "/d/kw notes.md", "/d/README KW", "/d/other.txt", "/e/KW 计划.pptx"},
      {"--quiet"});
  b.search("KW");
  const RenameRequest affix = affixRequest("P-", codepage::utf8ToGbk("_v2"));
  const RunResult result = b.rename(affix);
  EXPECT_EQ(result.end, RunEnd::Finished);
  EXPECT_EQ(result.totals.succeeded, 4u);
  EXPECT_EQ(b.files(),
            (std::set<std::string>{"/d/P-KW report_v2.txt", "/d/P-kw notes_v2.md",
                                   "/d/P-README KW_v2", "/d/other.txt", "/e/P-KW 计划_v2.pptx"}));
  b.expectRenameRowsAgree(b.before);
  // The rows follow the account: a second run works on the new names.
  EXPECT_EQ(codepage::gbkToUtf8(b.state.listing.row(0).path), "/d/P-KW report_v2.txt");

  const RenameRequest insert = insertRequest("kw", "[", "notes", InsertPosition::Before);
  b.rename(insert);
  EXPECT_TRUE(b.files().count("/d/P-[KW report_v2.txt"));  // the occurrence keeps its case
  EXPECT_TRUE(b.files().count("/d/P-kw notes_v2.md"));     // excluded
}

TEST(RenameAgainstSim, SkippedRowsAreNeverSentNorCountedAsSuccesses) {
  SimBatch b({"/d/KW a.txt", "/d/KW b.txt", "/d/X b.txt", "/d/Русский.txt", "/d/KW😀.txt"},
             {"--quiet"});
  // As a fuzzy search lists them: two rows without the keyword, one whose name GBK lacks.
  b.list({"/d/KW a.txt", "/d/KW b.txt", "/d/X b.txt", "/d/Русский.txt", "/d/KW😀.txt"}, "KW");
  const RunResult result = b.replace("KW", "X");
  EXPECT_EQ(result.totals.succeeded, 1u);
  EXPECT_EQ(result.totals.skipped, 4u);
  EXPECT_EQ(b.checks(), (std::vector<std::string>{"ok", "exists", "not-matching", "not-matching",
                                                  "unsendable"}));
  EXPECT_EQ(b.statuses(),
            (std::vector<std::string>{"success", "skipped", "skipped", "skipped", "skipped"}));
  EXPECT_EQ(b.requestsTo("/api/filemanager"), 1);
  EXPECT_EQ(b.files(), (std::set<std::string>{"/d/X a.txt", "/d/KW b.txt", "/d/X b.txt",
                                              "/d/Русский.txt", "/d/KW😀.txt"}));
}

TEST(RenameAgainstSim, TheRequestSendsThePreviewedNameEscapedAndEncoded) {
  SimBatch b({"/d\\ \"q\" %41/KW 旅.txt"}, {"--quiet"});
  b.search("KW");
  b.replace("KW", "新");
  const std::vector<std::string> bodies = b.bodiesTo("/api/filemanager");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0],
            "filelist=%5B%7B%22path%22%3A%22%2Fd%5C%5C%20%5C%22q%5C%22%20%2541%2FKW%20%E6%97%85"
            ".txt%22%2C%22newname%22%3A%22%E6%96%B0%20%E6%97%85.txt%22%7D%5D");
  EXPECT_EQ(b.files(), (std::set<std::string>{"/d\\ \"q\" %41/新 旅.txt"}));
}

TEST(RenameAgainstSim, AFolderGoesAfterTheFilesInsideIt) {
  SimBatch b({"/KW/KW a.txt", "/KW/sub/KW b.txt", "/KW/other.txt"}, {"--quiet"});
  b.search("KW");
  ASSERT_EQ(b.state.listing.size(), 3u);  // the folder /KW and two files
  const RunResult result = b.replace("KW", "X");
  EXPECT_EQ(result.totals.succeeded, 3u);
  EXPECT_EQ(b.files(), (std::set<std::string>{"/X/X a.txt", "/X/sub/X b.txt", "/X/other.txt"}));
}

TEST(RenameAgainstSim, ManyFilesPerTaskGoInGroupsInPlanOrder) {
  std::vector<std::string> paths;
  for (int i = 0; i < 230; ++i) paths.push_back("/g/KW " + std::to_string(i) + ".txt");
  for (const PaceMode mode : {PaceMode::Service, PaceMode::Careful}) {
    SimBatch b(paths, {"--quiet"});
    b.state.paceMode = mode;
    b.search("KW");
    const RunResult result = b.replace("KW", "X", 100);
    EXPECT_EQ(result.totals.succeeded, 230u);
    EXPECT_EQ(b.requestsTo("/api/filemanager"), 3);  // 100, 100, 30
    // At the careful pace a pause of 1-3 s after each task but the last.
    EXPECT_EQ(b.pacer.randomRanges.size(), mode == PaceMode::Careful ? 2u : 0u);
    b.expectRenameRowsAgree(b.before);
  }
}

TEST(RenameAgainstSim, AGroupWithRefusedItemsFailsExactlyThoseRows) {
  // "X 3.txt" is in the folder but not listed, so "KW 3.txt" cannot take its name (-8); ".KW"
  // would become ".X", a name the service refuses (-7): the plan never sends it.
  SimBatch b({"/g/KW 1.txt", "/g/KW 2.txt", "/g/.KW", "/g/KW 3.txt", "/g/X 3.txt"}, {"--quiet"});
  b.search("KW");
  ASSERT_EQ(b.state.listing.size(), 4u);
  const RunResult result = b.replace("KW", "X", 10);
  EXPECT_EQ(result.totals.succeeded, 2u);
  EXPECT_EQ(result.totals.failed, 1u);
  EXPECT_EQ(result.totals.skipped, 1u);
  EXPECT_EQ(b.requestsTo("/api/filemanager"), 1);
  EXPECT_EQ(fileListOf(b.bodiesTo("/api/filemanager")[0]).size(), 3u);
  std::set<std::string> failures;
  for (size_t i = 0; i < b.batch().listing.size(); ++i) {
    if (b.outcome(i).status != RowStatus::Failed) continue;
    failures.insert(codepage::gbkToUtf8(b.batch().listing.row(i).path) + " " + b.reason(i));
  }
  EXPECT_EQ(failures, (std::set<std::string>{"/g/KW 3.txt 同名文件已存在"}));
  for (size_t i = 0; i < b.batch().listing.size(); ++i) {
    if (b.batch().listing.row(i).path == "/g/.KW") {
      EXPECT_EQ(b.outcome(i).status, RowStatus::Skipped);
      EXPECT_EQ(b.reason(i), "新文件名以“.”开头或结尾");
    }
  }
  b.expectRenameRowsAgree(b.before);
}

TEST(RenameAgainstSim, TooManyFilesInATaskHalvesTheGroup) {
  std::vector<std::string> paths;
  for (int i = 0; i < 50; ++i) paths.push_back("/h/KW " + std::to_string(i) + ".txt");
  SimBatch b(paths, {"--quiet", "--max-files-per-task", "20"});
  b.search("KW");
  const RunResult result = b.replace("KW", "X", 50);
  EXPECT_EQ(result.totals.succeeded, 50u);
  // 50 refused, 25 refused, then groups of 13 for the rest of the run: 13, 13, 13, 11.
  EXPECT_EQ(b.requestsTo("/api/filemanager"), 6);
  b.expectRenameRowsAgree(b.before);
}

}  // namespace
}  // namespace netdisk::testing
