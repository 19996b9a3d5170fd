// Deletes against netdisk-sim.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sim_batch.h"

namespace netdisk::testing {
namespace {

// 251 files are stored and 250 of them hold "KW", so only /keep/other.txt should survive; deleting
// 250 in tasks of at most 100 gives three bodies of 100, 100 and 50.
TEST(DeleteAgainstSim, DeletesTheListedFilesInTasksOfAtMostAHundred) {
  std::vector<std::string> paths = {"/keep/other.txt"};
  // The names run "/d/KW 0.txt" to "/d/KW 249.txt", so the prompt's first three paths are 0, 1 and
  // 2 in that order.
  for (int i = 0; i < 250; ++i) paths.push_back("/d/KW " + std::to_string(i) + ".txt");
  SimBatch b(paths, {"--quiet"});
  b.search("KW");
  const RunResult result = b.remove();
  EXPECT_EQ(result.end, RunEnd::Finished);
  EXPECT_EQ(result.totals.succeeded, 250u);
  EXPECT_EQ(b.files(), std::set<std::string>{"/keep/other.txt"});
  // Each body sent to /api/filemanager is one task, and fileListOf reads the list of paths out of
  // it.
  const std::vector<std::string> bodies = b.bodiesTo("/api/filemanager");
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(fileListOf(bodies[0]).size(), 100u);
  EXPECT_EQ(fileListOf(bodies[1]).size(), 100u);
  EXPECT_EQ(fileListOf(bodies[2]).size(), 50u);
  // One question covers the whole run, not one per task; prompts carry GBK text, so the expected
  // UTF-8 text is converted before comparing.
  ASSERT_EQ(b.prompts.questions.size(), 1u);
  EXPECT_EQ(b.prompts.questions[0].message,
            codepage::utf8ToGbk(
                "确定删除 250 个文件吗？\n  /d/KW 0.txt\n  /d/KW 1.txt\n  /d/KW 2.txt\n  ……"
                "\n删除的文件会移到网盘的回收站，可以在“操作记录”中撤销（从回收站还原）。"));
  // A delete defaults to No, so a bare confirmation sends nothing.
  EXPECT_EQ(b.prompts.questions[0].defaultAnswer, Answer::No);
}

// The four files imply two folders, /课程资料 and /学习/课程资料; the search lists both folders plus "课程资料
// 1.pdf" and "课程资料 2.pdf", because their names hold the keyword.
TEST(DeleteAgainstSim, FoldersStayUnlessIncludedAndThenGoWithTheirContent) {
  const std::vector<std::string> paths = {"/课程资料/a.pdf", "/课程资料/课程资料 1.pdf",
                                          "/学习/课程资料 2.pdf", "/学习/课程资料/b.pdf"};
  SimBatch kept(paths, {"--quiet"});
  kept.search("课程资料");
  // Listed: the two folders and the two files whose names hold the keyword.
  ASSERT_EQ(kept.state.listing.size(), 4u);
  // Without folders, the two listed folders count as skipped and only the two keyword files go;
  // a.pdf and b.pdf are unlisted and stay.
  const RunResult files = kept.remove(false);
  EXPECT_EQ(files.totals.succeeded, 2u);
  EXPECT_EQ(files.totals.skipped, 2u);
  EXPECT_EQ(kept.files(), (std::set<std::string>{"/课程资料/a.pdf", "/学习/课程资料/b.pdf"}));

  SimBatch all(paths, {"--quiet"});
  all.search("课程资料");
  // With folders, all four rows succeed, and a.pdf and b.pdf go too, inside their folders.
  const RunResult folders = all.remove(true);
  EXPECT_EQ(folders.totals.succeeded, 4u);
  // The folder went with everything inside it; the listed file inside it was not sent.
  EXPECT_EQ(all.files(), std::set<std::string>{});
  ASSERT_EQ(all.prompts.questions.size(), 1u);
  EXPECT_EQ(
      all.prompts.questions[0].message,
      codepage::utf8ToGbk(
          "确定删除 2 个文件和 2 个文件夹吗？\n  /学习/课程资料 2.pdf\n  /学习/课程资料（文件夹）"
          "\n  /课程资料（文件夹）\n文件夹将连同其中的全部内容一起删除。"
          "列表中有 1 项在这些文件夹里，随之删除。"
          "\n删除的文件会移到网盘的回收站，可以在“操作记录”中撤销（从回收站还原）。"));
  // Only three entries go out, so they fit in one task.
  const std::vector<std::string> bodies = all.bodiesTo("/api/filemanager");
  ASSERT_EQ(bodies.size(), 1u);
  const nlohmann::json sent = fileListOf(bodies[0]);
  // The comparison is made as a set, so the order of paths in the body is not checked; "/课程资料/课程资料
  // 1.pdf" is absent because its folder covers it.
  EXPECT_EQ(std::set<std::string>(sent.begin(), sent.end()),
            (std::set<std::string>{"/课程资料", "/学习/课程资料 2.pdf", "/学习/课程资料"}));
}

// Four rows are listed: the folder /文档/周报, the two files in it and "周报 2.doc" beside it.
TEST(DeleteAgainstSim, EveryListedRowInsideADeletedFolderSaysItWentWithIt) {
  // The service's search is fuzzy: it lists "周一报告.doc" for 周报, a name that does not hold
  // the keyword. Its folder goes, and it with it: never "skipped".
  SimBatch b({"/文档/周报/周一报告.doc", "/文档/周报/周报 1.doc", "/文档/周报 2.doc"},
             {"--quiet", "--fuzzy"});
  b.search("周报");
  ASSERT_EQ(b.state.listing.size(), 4u);
  const RunResult result = b.remove(/*includeFolders=*/true);
  EXPECT_EQ(result.totals.succeeded, 4u);
  EXPECT_EQ(result.totals.skipped, 0u);
  EXPECT_TRUE(b.files().empty());
  const Batch& batch = b.batch();
  // Each row under the deleted folder must be a success and carry the reason "随文件夹删除", including
  // the fuzzy match whose name lacks the keyword.
  for (size_t i = 0; i < batch.listing.size(); ++i) {
    const std::string path = codepage::gbkToUtf8(batch.listing.row(i).path);
    EXPECT_EQ(b.outcome(i).status, RowStatus::Success) << path;
    if (path.starts_with("/文档/周报/")) {
      EXPECT_EQ(b.reason(i), "随文件夹删除") << path;
    }
  }
  EXPECT_EQ(fileListOf(b.bodiesTo("/api/filemanager")[0]).size(), 2u);  // the folder, 周报 2
}

// A run answered No ends NotStarted, sends no request to /api/filemanager and leaves the file in
// place.
TEST(DeleteAgainstSim, ADeclinedOrEmptyDeleteSendsNothing) {
  SimBatch b({"/d/KW.txt"}, {"--quiet"});
  b.search("KW");
  b.prompts.answers = {Answer::No};
  EXPECT_EQ(deleteCommand(b.ctx, DeleteRequest{false, {}}).end, RunEnd::NotStarted);
  EXPECT_EQ(b.requestsTo("/api/filemanager"), 0);
  EXPECT_EQ(b.files().size(), 1u);

  // An empty listing for the same keyword replaces the search's rows, so the second remove() has
  // nothing to act on.
  b.state.listing = Listing("KW");
  EXPECT_EQ(b.remove().end, RunEnd::NotStarted);
  EXPECT_TRUE(b.prompts.questions.size() == 1u);  // nothing to delete: nothing asked
  EXPECT_EQ(b.requestsTo("/api/filemanager"), 0);
}

// Three rows are listed but only two files exist, so the service refuses the middle row on its own
// and the two around it still go.
TEST(DeleteAgainstSim, AMissingFileFailsAloneAndTheRestIsDeleted) {
  SimBatch b({"/d/KW 1.txt", "/d/KW 2.txt"}, {"--quiet"});
  b.list({"/d/KW 1.txt", "/d/KW gone.txt", "/d/KW 2.txt"}, "KW");
  const RunResult result = b.remove();
  EXPECT_EQ(result.totals.succeeded, 2u);
  EXPECT_EQ(result.totals.failed, 1u);
  EXPECT_EQ(b.statuses(), (std::vector<std::string>{"success", "failed", "success"}));
  // The failed row keeps the service's error number from its answer.
  EXPECT_EQ(b.outcome(1).errorNumber, -9);
  EXPECT_TRUE(b.files().empty());
  // The search's rows follow the account: the deleted files are no longer listed.
  ASSERT_EQ(b.state.listing.size(), 1u);
  EXPECT_EQ(b.state.listing.row(0).path, "/d/KW gone.txt");
}

}  // namespace
}  // namespace netdisk::testing
