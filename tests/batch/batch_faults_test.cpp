// Runs against a simulator that breaks a share of its answers while its tasks end on their own:
// a row "success" was renamed or deleted, a row "failed" was not, and what cannot be settled
// is "unknown" and counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sim_batch.h"

namespace netdisk::testing {
namespace {

std::vector<std::string> numberedFiles(int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "/f/%02d/file%04d.txt", i / 100, i);
    paths.push_back(name);
  }
  return paths;
}

struct FaultCase {
  const char* kind;
  const char* rate;
  int files;
  int perTask;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.kind << " at " << c.rate << ", " << c.files << " files, " << c.perTask << " a task";
}

class FaultsAgainstSim : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultsAgainstSim, RenameRowsAndTheAccountAgreeFileByFile) {
  const FaultCase& c = GetParam();
  SimBatch b(numberedFiles(c.files), {"--quiet", "--fail-rate", c.rate, "--fail-kind", c.kind,
                                      "--seed", "11", "--task-step-ms", "5", "--task-steps", "1"});
  b.list(numberedFiles(c.files), "file");
  // Time passes at 1/5000 of the service's pace: the bounds of polling and lookups (24 ms a
  // file) still outlast the simulator's tasks, which end on their own within 10 ms.
  b.pacer.scale = 0.0002;
  b.pacer.sleeps = true;
  RenameRequest request;
  request.mode = RenameMode::Affix;
  request.prefix = "n_";
  request.perTask = c.perTask;
  const RunResult result = b.rename(request);
  EXPECT_EQ(result.end, RunEnd::Finished);
  const int unknown = b.expectRenameRowsAgree(b.before);
  EXPECT_EQ(static_cast<size_t>(unknown), result.totals.unknown);
  EXPECT_EQ(result.totals.succeeded + result.totals.failed + result.totals.unknown,
            static_cast<size_t>(c.files));
  // Many rows succeed even so (a refused submission was not carried out).
  EXPECT_GT(result.totals.succeeded, static_cast<size_t>(c.files) / 4);
  RecordProperty("unknown", unknown);
  RecordProperty("failed", static_cast<int>(result.totals.failed));
}

TEST_P(FaultsAgainstSim, DeleteRowsTellWhetherEachFileIsGone) {
  const FaultCase& c = GetParam();
  SimBatch b(numberedFiles(c.files), {"--quiet", "--fail-rate", c.rate, "--fail-kind", c.kind,
                                      "--seed", "5", "--task-step-ms", "5", "--task-steps", "1"});
  b.list(numberedFiles(c.files), "file");
  b.pacer.scale = 0.0002;
  b.pacer.sleeps = true;
  const RunResult result = b.remove();
  const std::set<std::string> left = b.files();
  for (size_t i = 0; i < b.before.size(); ++i) {
    const ListedFile& row = b.state.listing.row(i);
    if (row.status == RowStatus::Success) {
      EXPECT_FALSE(left.count(b.before[i])) << "reported deleted: " << b.before[i];
    } else if (row.status == RowStatus::Failed) {
      EXPECT_TRUE(left.count(b.before[i])) << "reported not deleted: " << b.before[i];
    }
  }
  EXPECT_EQ(result.totals.succeeded + result.totals.failed + result.totals.unknown,
            static_cast<size_t>(c.files));
  RecordProperty("unknown", static_cast<int>(result.totals.unknown));
  RecordProperty("failed", static_cast<int>(result.totals.failed));
}

INSTANTIATE_TEST_SUITE_P(
    EachKindAndRate, FaultsAgainstSim,
    ::testing::Values(FaultCase{"500", "0.2", 60, 1}, FaultCase{"drop", "0.2", 60, 1},
                      FaultCase{"garbage", "0.2", 60, 1}, FaultCase{"truncate", "0.2", 60, 1},
                      FaultCase{"500", "0.5", 60, 1}, FaultCase{"drop", "0.5", 60, 1},
                      FaultCase{"garbage", "0.5", 60, 1}, FaultCase{"truncate", "0.5", 60, 1},
                      FaultCase{"500", "0.2", 1000, 50}, FaultCase{"drop", "0.2", 1000, 50},
                      FaultCase{"garbage", "0.2", 1000, 50},
                      FaultCase{"truncate", "0.2", 1000, 50}));

}  // namespace
}  // namespace netdisk::testing
