// The rename run against a simulator that breaks a share of its answers, and against one that
// refuses submissions that come too close together.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "batch/delete_command.h"
#include "batch/rename_batch.h"
#include "sim_batch.h"

namespace netdisk {
namespace {

using testing::SimBatch;

std::vector<std::string> numberedFiles(int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/f/file%03d.txt", i);
    paths.push_back(name);
  }
  return paths;
}

class FaultsAgainstSim : public ::testing::TestWithParam<const char*> {};

TEST_P(FaultsAgainstSim, RowsAndStateAgreeFileByFile) {
  const std::vector<std::string> paths = numberedFiles(200);
  SimBatch b(paths, {"--fail-rate", "0.2", "--fail-kind", GetParam(), "--seed", "11"});
  b.list(paths);
  b.view.setText(Field::Prefix, "n_");
  BatchOptions options;
  options.settings.lookupPauseMs = 0;
  int reported = 0;
  options.onRow = [&](const RowOutcome&) { ++reported; };
  renameCommand(b.ctx, RenameMode::Affix, options);

  EXPECT_EQ(reported, 200);
  int succeeded = 0;
  for (const auto& row : b.rows()) succeeded += row[2] == "成功";
  b.expectStateMatchesRenameRows();
  // Lost submissions fail their rows; every other row follows its task to the end.
  EXPECT_GT(succeeded, 120);
  EXPECT_LT(succeeded, 200);
  EXPECT_EQ(b.view.text(Field::SuccessCount), std::to_string(succeeded));
}

TEST_P(FaultsAgainstSim, DeleteRowsTellWhetherEachFileIsGone) {
  // Several seeds, so that the one delete task meets a lost submission, lost answers and none.
  const BatchSettings settings;
  for (const char* seed : {"1", "2", "3", "4", "5"}) {
    SCOPED_TRACE(seed);
    const std::vector<std::string> paths = numberedFiles(200);
    SimBatch b(paths, {"--fail-rate", "0.2", "--fail-kind", GetParam(), "--seed", seed});
    b.list(paths);
    b.state.foundKeyword = "file";  // as the search for "file" lists them
    b.shell.confirmAnswers = {true};
    BatchOptions options;
    options.settings.deleteQueryPauseMs = 0;
    deleteCommand(b.ctx, options);
    const std::set<std::string> left = b.files();
    for (const auto& [name, path, status] : b.rows()) {
      EXPECT_EQ(status, left.count(path) ? "失败" : "成功") << path;
    }
    // What the task left is learnt from at most three pages, each asked a few times at most.
    int searches = 0;
    for (const auto& request : b.sim.requests()) searches += request["path"] == "/api/search";
    EXPECT_LE(searches, 3 * settings.lookupAttempts);
    EXPECT_EQ(b.bodiesTo("/api/filemanager").size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(EachKind, FaultsAgainstSim,
                         ::testing::Values("500", "drop", "garbage", "truncate"));

TEST(PacingAgainstSim, RealPausesKeepSubmissionsApartEnoughForTheService) {
  // Unscaled pacing: the shortest pause the random draw can give after every row.
  const std::vector<std::string> paths = numberedFiles(10);
  SimBatch b(paths, {"--min-interval-ms", "900"});
  b.list(paths);
  b.view.setText(Field::Prefix, "p_");
  b.shell.onPause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  renameCommand(b.ctx, RenameMode::Affix);
  for (const auto& row : b.rows()) EXPECT_EQ(row[2], "成功") << row[1];
  EXPECT_EQ(b.sim.log().find("too frequent"), std::string::npos);
  EXPECT_EQ(b.shell.pauses, std::vector<int>(10, 1000));
  b.expectStateMatchesRenameRows();
}

}  // namespace
}  // namespace netdisk
