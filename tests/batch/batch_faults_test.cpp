// Runs against a simulator that breaks a share of its answers: a row "success" was renamed or
// deleted, a row "failed" was not, and what cannot be settled is "unknown" and counted. The
// account is checked file by file; the lookups the runs needed are counted too.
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

// How the simulator's tasks come to their end.
enum class Tasks {
  Queried,         // they advance only when queried
  OnTheirOwn,      // they also end by themselves, 10 ms after their submission at the latest
  FailedAfterEnd,  // a query after the end was told answers "failed" (task_errno 0, no item)
};

struct FaultCase {
  const char* kind;
  const char* rate;
  int perTask;
  Tasks tasks;
  int seed;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  static const char* const modes[] = {"queried", "on their own", "failed after end"};
  *os << c.kind << " at " << c.rate << ", " << c.perTask << " a task, tasks "
      << modes[static_cast<int>(c.tasks)] << ", seed " << c.seed;
}

// One file a task: 30 files in one folder; a hundred: 250 files in three folders.
int filesOf(const FaultCase& c) { return c.perTask == 1 ? 30 : 250; }

struct FaultRun : SimBatch {
  FaultRun(const FaultCase& c, int offset)
      : SimBatch(numberedFiles(filesOf(c)), simArgs(c, offset)) {
    list(numberedFiles(filesOf(c)), "file");
    // Time passes at 1/5000 of the service's pace: the bounds of polling and lookups (24 ms a
    // file) outlast the simulator's tasks, which end on their own within 10 ms.
    pacer.scale = 0.0002;
    pacer.sleeps = true;
    // Every count told adds up: each row is done (succeeded, failed, skipped), unknown or
    // waiting, and only waiting rows are in flight.
    progress.onCounts = [this](const RunCounts& c) {
      if (c.done != c.succeeded + c.failed + c.skipped ||
          c.done + c.unknown + c.waiting != c.total || c.inFlight > c.waiting)
        ++countsAstray;
    };
  }
  static std::vector<std::string> simArgs(const FaultCase& c, int offset) {
    std::vector<std::string> args = {"--quiet",
                                     "--fail-rate",
                                     c.rate,
                                     "--fail-kind",
                                     c.kind,
                                     "--seed",
                                     std::to_string(c.seed * 10 + offset)};
    if (c.tasks == Tasks::OnTheirOwn) args.insert(args.end(), {"--task-step-ms", "5"});
    if (c.tasks == Tasks::FailedAfterEnd) args.push_back("--failed-after-end");
    return args;
  }
  int countsAstray = 0;  // counts told whose parts do not add up
  int lookups() const { return requestsTo("/api/list") + requestsTo("/api/search"); }
};

class FaultsAgainstSim : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultsAgainstSim, RenameRowsAndTheAccountAgreeFileByFile) {
  const FaultCase& c = GetParam();
  FaultRun b(c, 1);
  RenameRequest request = affixRequest("n_", "");
  request.perTask = c.perTask;
  const RunResult result = b.rename(request);
  EXPECT_EQ(result.end, RunEnd::Finished);
  const int unknown = b.expectRenameRowsAgree(b.before);
  EXPECT_EQ(static_cast<size_t>(unknown), result.totals.unknown);
  EXPECT_EQ(result.totals.succeeded + result.totals.failed + result.totals.unknown,
            static_cast<size_t>(filesOf(c)));
  // Lookups list folders, a few rounds each: never a search per row.
  EXPECT_EQ(b.requestsTo("/api/search"), 0);
  EXPECT_LE(b.lookups(), 80 * (filesOf(c) / 100 + 1));
  EXPECT_EQ(b.countsAstray, 0);
  RecordProperty("unknown", unknown);
  RecordProperty("failed", static_cast<int>(result.totals.failed));
  RecordProperty("lookups", b.lookups());
}

TEST_P(FaultsAgainstSim, DeleteRowsTellWhetherEachFileIsGone) {
  const FaultCase& c = GetParam();
  FaultRun b(c, 2);
  const RunResult result = b.remove();
  const std::set<std::string> left = b.files();
  for (size_t i = 0; i < b.before.size(); ++i) {
    const RowStatus status = b.outcome(i).status;
    if (status == RowStatus::Success) {
      EXPECT_FALSE(left.count(b.before[i])) << "reported deleted: " << b.before[i];
    } else if (status == RowStatus::Failed) {
      EXPECT_TRUE(left.count(b.before[i])) << "reported not deleted: " << b.before[i];
    }
  }
  EXPECT_EQ(result.totals.succeeded + result.totals.failed + result.totals.unknown,
            static_cast<size_t>(filesOf(c)));
  EXPECT_EQ(b.requestsTo("/api/search"), 0);
  EXPECT_LE(b.lookups(), 80 * (filesOf(c) / 100 + 1));
  EXPECT_EQ(b.countsAstray, 0);
  RecordProperty("unknown", static_cast<int>(result.totals.unknown));
  RecordProperty("failed", static_cast<int>(result.totals.failed));
  RecordProperty("lookups", b.lookups());
}

std::vector<FaultCase> everyCase() {
  std::vector<FaultCase> cases;
  for (const char* kind : {"500", "drop", "garbage", "truncate"})
    for (const char* rate : {"0.2", "0.5"})
      for (const int perTask : {1, 100})
        for (const Tasks tasks : {Tasks::Queried, Tasks::OnTheirOwn, Tasks::FailedAfterEnd})
          for (const int seed : {1, 2}) cases.push_back({kind, rate, perTask, tasks, seed});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EachKindRateSizeAndTaskMode, FaultsAgainstSim,
                         ::testing::ValuesIn(everyCase()));

}  // namespace
}  // namespace netdisk::testing
