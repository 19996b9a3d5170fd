// One task from submission to its end, over scripted answers: the shapes of the service's
// answers that the simulator is not made to give, and the exact pacing of the queries.
#include "batch/task_runner.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/fake_command.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

const char kAccepted[] = R"({"errno":0,"taskid":300000000000001})";
const char kPending[] = R"({"errno":0,"status":"pending"})";
const char kRunning[] = R"({"errno":0,"status":"running"})";
const char kSuccess[] = R"({"errno":0,"status":"success"})";

struct TaskTest : ::testing::Test, testing::FakeCommand {
  void SetUp() override { logIn(); }
  ServiceRequest submission(std::string_view operation) {
    return {[this, operation] {
              return fileManagerUrl(hosts, operation, state.sessionValues.appId,
                                    state.sessionValues.bdstoken);
            },
            "filelist=x"};
  }
  TaskOutcome rename(size_t files = 1) {
    return runTask(ctx, submission("rename"), renamePolicy(files), {},
                   [this](std::uint64_t id) { taskIds.push_back(id); });
  }
  std::vector<std::uint64_t> taskIds;
};

TEST_F(TaskTest, QueriesPauseHalfASecondThenOneThenTwo) {
  state.paceMode = PaceMode::Careful;
  http.answers = {kAccepted, kPending, kPending, kRunning, kRunning, kRunning, kSuccess};
  const TaskOutcome outcome = rename();
  EXPECT_EQ(outcome.end, TaskEnd::Success);
  EXPECT_EQ(outcome.queries, 6);
  // The task's id is told as soon as the submission's answer gives it, before any query.
  EXPECT_EQ(taskIds, (std::vector<std::uint64_t>{300000000000001}));
  EXPECT_EQ(outcome.taskId, 300000000000001u);
  EXPECT_EQ(pacer.pauses, (std::vector<int>{500, 1000, 2000, 2000, 2000}));
  ASSERT_EQ(http.requests.size(), 7u);
  EXPECT_EQ(http.requests[0].url,
            "http://web.test/api/filemanager?opera=rename&async=2&channel=chunlei&web=1"
            "&app_id=250528&bdstoken=tok&clienttype=0");
  for (size_t i = 1; i < http.requests.size(); ++i) {
    EXPECT_EQ(http.requests[i].url,
              "http://web.test/share/taskquery?taskid=300000000000001&channel=chunlei&web=1"
              "&app_id=250528&bdstoken=tok&clienttype=0");
    EXPECT_EQ(http.requests[i].body, "filelist=x");  // the submission's body, byte for byte
  }
}

TEST_F(TaskTest, TheDeletePolicyKeepsSixSeconds) {
  state.paceMode = PaceMode::Careful;
  http.answers = {kAccepted, kPending, kRunning, kSuccess};
  EXPECT_EQ(runTask(ctx, submission("delete"), deletePolicy(), {}).end, TaskEnd::Success);
  EXPECT_EQ(pacer.pauses, (std::vector<int>{6000, 6000}));
}

// A task that goes on says how long it has been waited for and what comes next, in steps coarse
// enough that the text seldom changes; after a stop it says the run ends once the task does.
TEST_F(TaskTest, ATaskThatGoesOnSaysHowLongItWasWaitedFor) {
  state.paceMode = PaceMode::Careful;
  pacer.scale = 1;  // pauses pretend to pass
  for (int i = 0; i < 40; ++i) http.answers.push_back(kRunning);
  http.answers.insert(http.answers.begin(), kAccepted);
  http.answers.push_back(kSuccess);
  EXPECT_EQ(rename().end, TaskEnd::Success);
  std::vector<std::string> said;
  for (const Text& status : progress.statuses)
    if (said.empty() || said.back() != codepage::gbkToUtf8(status))
      said.push_back(codepage::gbkToUtf8(status));
  ASSERT_GE(said.size(), 4u);
  // Polled every 2 s (a task of one file may take 2 minutes): 11.5 s, 13.5 s, ..., 69.5 s.
  EXPECT_EQ(said[0], "网盘仍在处理（已等待 10 秒）；最多再等 2 分钟，之后逐个核对结果");
  EXPECT_EQ(said[1], "网盘仍在处理（已等待 20 秒）；最多再等 2 分钟，之后逐个核对结果");
  EXPECT_EQ(said.back(), "网盘仍在处理（已等待 1 分钟）；最多再等 50 秒，之后逐个核对结果");

  progress.statuses.clear();
  http.answers = {kAccepted};
  for (int i = 0; i < 10; ++i) http.answers.push_back(kRunning);
  http.answers.push_back(kSuccess);
  int pauses = 0;
  pacer.onPause = [&](int) { pacer.stop = ++pauses >= 3; };
  EXPECT_EQ(rename().end, TaskEnd::Success);  // a task sent is followed to its end
  ASSERT_FALSE(progress.statuses.empty());
  EXPECT_EQ(codepage::gbkToUtf8(progress.statuses.back()),
            "网盘仍在处理（已等待 10 秒），之后停止（再停止一次则不再等待）");
}

// At the service's pace the first query waits for the task's expected end (1 s, a twentieth
// more for each further item), the next come a fifth of that apart; what a task took teaches
// the next.
TEST_F(TaskTest, AtTheServicesPaceQueriesComeAroundTheExpectedEnd) {
  pacer.scale = 1;  // pauses pretend to pass; the pace's clock moves on by them
  http.answers = {kAccepted, kPending, kRunning, kSuccess};
  EXPECT_EQ(rename().end, TaskEnd::Success);
  EXPECT_EQ(pacer.pauses, (std::vector<int>{1000, 250, 250}));
  // Seen ended 1.5 s after it was submitted: a task is now expected to take half again as long.
  EXPECT_NEAR(state.pace.expectedTaskMs(1), 1500, 30);
  pacer.pauses.clear();
  http.answers = {kAccepted, kSuccess};
  EXPECT_EQ(rename(41).end, TaskEnd::Success);
  EXPECT_NEAR(pacer.pauses.at(0), 4500, 90);
  // Ended by the first query: it may have ended sooner; expect a little less.
  EXPECT_NEAR(state.pace.expectedTaskMs(1), 1350, 30);
}

TEST_F(TaskTest, AFailedTaskNamesItsFailedItems) {
  http.answers = {kAccepted, R"({"errno":0,"status":"failed","task_errno":-8,"list":[)"
                             R"({"from":"\/d\/b.txt","to":"\/d\/c.txt","error_code":-8}]})"};
  const TaskOutcome outcome = rename(3);
  EXPECT_EQ(outcome.end, TaskEnd::Failed);
  EXPECT_EQ(outcome.errorNumber, -8);
  ASSERT_EQ(outcome.failed.size(), 1u);
  EXPECT_EQ(outcome.failed[0].from, "/d/b.txt");
}

TEST_F(TaskTest, SubmissionRefusalsAndLostAnswers) {
  struct Case {
    std::string submission;
    TaskEnd end;
    int errorNumber;
  };
  const Case cases[] = {
      {R"({"errno":-7})", TaskEnd::Refused, -7},
      {R"({"errno":3})", TaskEnd::TooMany, 3},
      {R"({"errno":31075})", TaskEnd::TooMany, 31075},
      {R"({"errno":0})", TaskEnd::Unknown, 0},  // accepted without a task id
      {"", TaskEnd::Unknown, 0},                // no answer: it may have been carried out
      {"<html>500</html>", TaskEnd::Unknown, 0},
  };
  for (const Case& c : cases) {
    http.requests.clear();
    http.answers = {c.submission};
    const TaskOutcome outcome = rename();
    EXPECT_EQ(outcome.end, c.end) << c.submission;
    EXPECT_EQ(outcome.errorNumber, c.errorNumber) << c.submission;
    EXPECT_EQ(http.requests.size(), 1u) << c.submission;  // never sent twice, never queried
    EXPECT_TRUE(taskIds.empty());
  }
}

TEST_F(TaskTest, ATaskThatNeverEndsIsUnknownAtTheBound) {
  http.answers = {kAccepted};
  http.fallback = kRunning;
  const TaskOutcome outcome = rename();  // pace 0: the bound is twenty queries
  EXPECT_EQ(outcome.end, TaskEnd::Unknown);
  EXPECT_EQ(outcome.queries, 20);

  http.answers = {kAccepted};
  http.fallback = "";  // a service that no longer answers
  EXPECT_EQ(rename().end, TaskEnd::Unknown);
}

TEST_F(TaskTest, AStopWhilePollingFollowsTheTaskToItsEndAndASecondGivesItUp) {
  // A first stop lets the task sent be followed to its end: "after the current request".
  for (const PaceMode mode : {PaceMode::Service, PaceMode::Careful}) {
    state.paceMode = mode;
    pacer.stop = pacer.abort = false;
    http.answers = {kAccepted, kPending, kRunning, kSuccess};
    pacer.onPause = [this](int) { pacer.stop = true; };
    const TaskOutcome followed = rename();
    EXPECT_EQ(followed.end, TaskEnd::Success);
    EXPECT_EQ(followed.queries, 3);
    EXPECT_TRUE(std::any_of(progress.statuses.begin(), progress.statuses.end(), [](const Text& t) {
      return t.find(codepage::utf8ToGbk("再停止一次")) != std::string::npos;
    }));
  }
  // A second one gives it up at once: at the service's pace before the first query, at the
  // careful pace after it.
  for (const auto& [mode, queries] : {std::pair{PaceMode::Service, 0}, {PaceMode::Careful, 1}}) {
    state.paceMode = mode;
    pacer.stop = pacer.abort = false;
    http.answers = {kAccepted, kPending};
    http.fallback = kRunning;
    pacer.onPause = [this](int) { pacer.stop = pacer.abort = true; };
    const TaskOutcome outcome = rename();
    EXPECT_EQ(outcome.end, TaskEnd::Unknown);
    EXPECT_EQ(outcome.taskId, 300000000000001u);
    EXPECT_EQ(outcome.queries, queries);
  }
}

TEST_F(TaskTest, TheFirstFinalStatusWins) {
  http.answers = {kAccepted, kSuccess, R"({"errno":0,"status":"failed"})"};
  EXPECT_EQ(rename().end, TaskEnd::Success);
  EXPECT_EQ(http.requests.size(), 2u);
}

TEST_F(TaskTest, AnExpiredLoginWhilePollingHaltsTheRun) {
  http.answers = {kAccepted, kPending, R"({"errno":-6})"};
  const TaskOutcome outcome = rename();
  EXPECT_EQ(outcome.end, TaskEnd::Unknown);
  EXPECT_EQ(outcome.halt, Halt::LoginExpired);
  EXPECT_EQ(http.requests.size(), 3u);

  http.answers = {R"({"errno":-6})"};
  const TaskOutcome refused = rename();
  EXPECT_EQ(refused.end, TaskEnd::LoginExpired);
}

}  // namespace
}  // namespace netdisk
