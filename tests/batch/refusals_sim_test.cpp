// The service's refusals in a batch run, against netdisk-sim: the rows say why, and the account
// holds exactly what the rows say.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sim_batch.h"

namespace netdisk::testing {
namespace {

std::vector<std::string> paths(const char* pattern, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    char path[96];
    std::snprintf(path, sizeof path, pattern, i);
    out.push_back(path);
  }
  return out;
}

TEST(RefusalsAgainstSim, EachRefusalFailsItsRowWithTheReason) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // the first is listed and renamed KW -> X
    std::vector<std::string> simArgs;
    int errorNumber;
    const char* reason;
  };
  const Case cases[] = {
      {"a taken name", {"/d/KW.txt", "/d/X.txt"}, {}, -8, "同名文件已存在"},
      {"a shared file", {"/d/KW.txt"}, {"--shared", "/d/KW.txt"}, -22, "已分享的文件不能重命名"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.simArgs;
    args.push_back("--quiet");
    SimBatch b(c.files, args);
    b.search("KW");
    const RunResult result = b.replace("KW", "X");
    SCOPED_TRACE(c.what);
    EXPECT_EQ(result.end, RunEnd::Finished);
    ASSERT_EQ(result.totals.failed, 1u);
    EXPECT_EQ(b.outcome(0).errorNumber, c.errorNumber);
    EXPECT_EQ(b.reason(0), c.reason);
    EXPECT_EQ(b.files(), std::set<std::string>(c.files.begin(), c.files.end()));
  }

  // A listed file that is gone by the time of the run.
  SimBatch gone({"/d/other.txt"}, {"--quiet"});
  gone.list({"/d/KW.txt"}, "KW");
  gone.replace("KW", "X");
  EXPECT_EQ(gone.outcome(0).errorNumber, -9);
  EXPECT_EQ(gone.reason(0), "文件不存在");
}

TEST(RefusalsAgainstSim, AnExpiredLoginStopsTheRunAndSendsNothingMore) {
  SimBatch b(paths("/e/KW %02d.txt", 12), {"--quiet", "--expire-session-after", "8"});
  b.search("KW");
  const RunResult result = b.replace("KW", "X");
  EXPECT_EQ(result.end, RunEnd::LoginExpired);
  // The login served 8 requests: the form's home page, a search page, then 6 of the run; one
  // more was refused, and nothing was sent after it.
  EXPECT_EQ(b.sim.requests().size(), 7u);
  size_t skippedWithErrno = 0;
  for (const RowOutcome& row : b.batch().run.rows)
    skippedWithErrno += row.status == RowStatus::Skipped && row.errorNumber == -6;
  EXPECT_GT(skippedWithErrno, 0u);
  EXPECT_EQ(result.totals.skipped, skippedWithErrno);
  // A task whose polling the refusal cut off is unknown, never failed.
  EXPECT_LE(b.expectRenameRowsAgree(b.before), 1);
}

TEST(RefusalsAgainstSim, AfterANewLoginTheRunGoesOnAtTheSameRow) {
  SimBatch b(paths("/e/KW %02d.txt", 12), {"--quiet", "--expire-session-after", "8"});
  b.search("KW");
  int logins = 0;
  b.login.onLogin = [&] {
    ++logins;
    b.logIn();
    return true;
  };
  const RunResult result = b.replace("KW", "X");
  EXPECT_EQ(result.end, RunEnd::Finished);
  EXPECT_EQ(result.totals.succeeded, 12u);
  EXPECT_GE(logins, 1);
  EXPECT_EQ(b.expectRenameRowsAgree(b.before), 0);
}

TEST(RefusalsAgainstSim, TooFrequentIsWaitedOutAndNoRowIsSentAfterItsSuccess) {
  SimBatch b(paths("/r/KW %02d.txt", 6), {"--quiet", "--min-interval-ms", "300"});
  b.search("KW");
  b.pacer.scale = 0.05;
  b.pacer.sleeps = true;  // row pauses of 50 to 150 ms, back-off of 400 ms and more
  const RunResult result = b.replace("KW", "X");
  EXPECT_EQ(result.totals.succeeded, 6u);
  std::multiset<std::string> renamed;
  for (const std::string& body : b.bodiesTo("/api/filemanager")) renamed.insert(body);
  EXPECT_EQ(b.files().size(), 6u);
  for (const std::string& file : b.files()) EXPECT_NE(file.find("/r/X "), std::string::npos);
  EXPECT_GT(b.requestsTo("/api/filemanager"), 6);  // refusals were sent again
  b.expectRenameRowsAgree(b.before);
}

TEST(RefusalsAgainstSim, AnotherTaskRunningIsWaitedOut) {
  SimBatch b({"/b/KW.txt", "/b/busy.txt"},
             {"--quiet", "--busy-while-running", "--task-steps", "0", "--task-step-ms", "150"});
  b.search("KW");
  // A task of the account's own web page runs while the batch begins.
  const SimSession other = b.sim.login();
  b.sim.post(
      "/api/filemanager?opera=rename&async=2" + other.apiQuery(),
      "filelist=%5B%7B%22path%22%3A%22%2Fb%2Fbusy.txt%22%2C%22newname%22%3A%22b.txt%22%7D%5D",
      other.cookie);
  b.pacer.scale = 0.05;
  b.pacer.sleeps = true;
  const RunResult result = b.replace("KW", "X");
  EXPECT_EQ(result.totals.succeeded, 1u);
  EXPECT_EQ(result.totals.failed, 0u);
  EXPECT_TRUE(b.files().count("/b/X.txt"));
  EXPECT_GE(b.requestsTo("/api/filemanager"), 2);
  EXPECT_GE(b.sim.state()["refusals"]["111"].get<int>(), 1);
}

// The service allows 60 requests at once, then (here, at a hundredth of its pace) 100 a second.
// A run of 200 requests keeps within that with no refusal at all; the same run with its waits
// scaled to nothing is refused.
TEST(RefusalsAgainstSim, TheAllowanceOfRequestsIsKeptWithoutARefusal) {
  for (const double scale : {0.01, 0.0}) {
    SCOPED_TRACE(scale);
    SimBatch b(paths("/a/KW %03d.txt", 100),
               {"--quiet", "--task-steps", "0", "--rate-limit", "60:100"});
    b.pacer.scale = scale;
    b.pacer.sleeps = true;
    b.search("KW");
    const RunResult result = b.replace("KW", "X");
    const int refused = b.sim.state()["refusals"]["31034"].get<int>();
    if (scale > 0) {
      EXPECT_EQ(refused, 0);
      EXPECT_EQ(result.totals.succeeded, 100u);
      EXPECT_GE(b.requestsTo("/share/taskquery"), 100);
    } else {
      EXPECT_GT(refused, 0);
    }
    b.expectRenameRowsAgree(b.before);
  }
}

// A service that allows fewer requests than the client counts on (another client of the
// account used them): its 31034s are waited out, each request sent again, nothing fails.
TEST(RefusalsAgainstSim, ASmallerAllowanceIsWaitedOutAndNothingFails) {
  SimBatch b(paths("/s/KW %02d.txt", 20),
             {"--quiet", "--task-steps", "0", "--rate-limit", "5:100"});
  b.pacer.scale = 0.01;
  b.pacer.sleeps = true;  // back-off of 100 ms and more
  b.search("KW");
  const RunResult result = b.replace("KW", "X");
  EXPECT_GT(b.sim.state()["refusals"]["31034"].get<int>(), 0);
  EXPECT_EQ(result.totals.succeeded, 20u);
  EXPECT_EQ(result.totals.failed + result.totals.unknown, 0u);
  b.expectRenameRowsAgree(b.before);
}

TEST(RefusalsAgainstSim, AnExpiredPageIsBootstrappedAndTheRunGoesOn) {
  SimBatch b(paths("/t/KW %02d.txt", 8), {"--quiet", "--token-expires-after", "5"});
  b.search("KW");
  const RunResult result = b.replace("KW", "X");
  EXPECT_EQ(result.totals.succeeded, 8u);
  int homePages = 0;
  for (const auto& request : b.sim.requests()) homePages += request["path"] == "/disk/home";
  EXPECT_GE(homePages, 1);
  b.expectRenameRowsAgree(b.before);
}

TEST(RefusalsAgainstSim, AVerificationStopsADeleteBeforeAnythingGoes) {
  SimBatch b(paths("/v/KW %02d.txt", 3), {"--quiet", "--verify-deletes"});
  b.search("KW");
  const RunResult result = b.remove();
  EXPECT_EQ(result.end, RunEnd::Verification);
  EXPECT_EQ(b.login.verifications, 1);
  EXPECT_EQ(b.files().size(), 3u);
  for (const RowOutcome& row : b.batch().run.rows) {
    EXPECT_EQ(row.status, RowStatus::Skipped);
    EXPECT_EQ(row.errorNumber, 132);
  }
}

TEST(RefusalsAgainstSim, TheFirstFinalAnswerOfATaskWins) {
  SimBatch b(paths("/f/KW %02d.txt", 4), {"--quiet", "--failed-after-end"});
  b.search("KW");
  EXPECT_EQ(b.replace("KW", "X").totals.succeeded, 4u);
  b.expectRenameRowsAgree(b.before);
}

}  // namespace
}  // namespace netdisk::testing
