/*
 * These tests cover how service answers are parsed (cutting the task id, judging whether an answer
 * is complete) and how rename and delete tasks are submitted and then polled until they end. A
 * FakeBatch feeds one queued HTTP answer to each request, the submission first and the
 * /share/taskquery polls after it, and some tests add a fallback answer once the queue is empty.
 * Each test then checks the task's end, the success count, how many queries were made, the pauses
 * recorded between them and, for renames, the row's status cell. Renames poll back to back and
 * pause only after an answer that holds no status word, while deletes pause 6000 ms before each
 * further query.
 */
#include "batch/file_task.h"

#include <gtest/gtest.h>

#include <deque>

#include "batch/batch_texts.h"
#include "batch/task_answer.h"
#include "batch_fixture.h"
#include "gbk.h"

namespace netdisk {
namespace {

using namespace std::chrono_literals;
using testing::FakeBatch;

// Every policy case pushes this answer in front of its own, so the first request always receives a
// task id and the rest are polls.
constexpr const char* kSubmitted =
    R"({"errno":0,"info":[],"request_id":1,"taskid":300000000000001})";

// The id is the raw text after "taskid": up to the first '}', so `{"taskid":12,"more":3}` yields
// `12,"more":3`; a key with no closing brace after it gives "", and a missing key or one in
// another case gives nullopt.
TEST(TaskAnswer, CutsTheTaskIdUpToTheFirstBrace) {
  EXPECT_EQ(taskIdOf(kSubmitted), "300000000000001");
  EXPECT_EQ(taskIdOf(R"({"taskid":12,"more":3})"), "12,\"more\":3");  // taken as it stands
  EXPECT_EQ(taskIdOf(R"({"taskid":12)"), "");                         // no brace after it
  EXPECT_EQ(taskIdOf(R"({"errno":-6})"), std::nullopt);
  EXPECT_EQ(taskIdOf(R"({"TASKID":12})"), std::nullopt);  // exact case
  EXPECT_EQ(taskIdOf(""), std::nullopt);
}

// An answer counts as complete only if it is exactly one balanced object, ignoring surrounding
// whitespace, and its errno is 0.
TEST(TaskAnswer, CompleteAnswersAreWholeObjectsWithErrnoZero) {
  EXPECT_TRUE(isCompleteAnswer(R"({"errno":0,"list":[{"path":"a}]"}]})"));
  // Braces inside strings do not count: the escaped quote in "q\"}" keeps the string open, so that
  // '}' does not close the object.
  EXPECT_TRUE(isCompleteAnswer(" {\"errno\":0,\"s\":\"q\\\"}\"}\n"));
  EXPECT_FALSE(isCompleteAnswer(R"({"errno":0,"list":[{"path":"a"})"));  // cut off
  EXPECT_FALSE(isCompleteAnswer(R"({"errno":0,"list":[]}})"));           // extra brace
  EXPECT_FALSE(isCompleteAnswer(R"({"errno":0}{"x":1})"));               // two objects
  EXPECT_FALSE(isCompleteAnswer(R"({"errno":-6,"list":[]})"));
  EXPECT_FALSE(isCompleteAnswer("\x1f\x8b\x08\xf0\x99"));
  EXPECT_FALSE(isCompleteAnswer(""));
}

// A policy case gives the answers that follow the submission together with the expected row text,
// task end, success count and number of queries.
struct PolicyCase {
  const char* label;
  std::deque<std::string> answers;  // after the submission
  const char* status;               // UTF-8; "" = the row keeps its text
  TaskEnd end;
  int successCount;
  // This is the expected number of requests to /share/taskquery, the submission excluded.
  int queries;
};

class RenamePolicy : public ::testing::TestWithParam<PolicyCase> {};

// A row is appended first so that row 0 has a status cell for the task to write into, and the
// success count starts at 0 so any increase comes from this task.
TEST_P(RenamePolicy, MarksTheRowAsTheAnswersSay) {
  const PolicyCase& c = GetParam();
  FakeBatch f;
  f.view.appendRow();
  f.state.operation = "rename";
  f.http.answers = c.answers;
  f.http.answers.push_front(kSubmitted);
  int successCount = 0;
  const TaskResult result = runRenameTask(f.ctx, "filelist=BODY", 0, successCount, {});
  EXPECT_EQ(f.view.cell(0, kStatusColumn), testing::gbk(c.status));
  EXPECT_EQ(result.end, c.end);
  EXPECT_EQ(successCount, c.successCount);
  EXPECT_EQ(f.requestsTo("/share/taskquery"), c.queries);
  // Queries follow each other at once; only an answer without a status word is followed by
  // a short pause before the service is asked again.
  for (int pause : f.shell.pauses) EXPECT_EQ(pause, BatchSettings().silentAnswerPauseMs);
  // The success counter field is checked only when a success was counted, because otherwise it may
  // hold no text.
  if (c.successCount > 0) {
    EXPECT_EQ(f.view.text(Field::SuccessCount), std::to_string(c.successCount));
  }
}

// The cases show that the status words are looked for anywhere in the raw answer text: "failed" in
// member "x" still fails, a success seen first is counted even if the same answer also says
// failed, and empty or cut answers lead to another query.
INSTANTIATE_TEST_SUITE_P(
    Answers, RenamePolicy,
    ::testing::Values(
        PolicyCase{"first success", {R"({"status":"success"})"}, "成功", TaskEnd::Succeeded, 1, 1},
        PolicyCase{
            "pending running success",
            {R"({"status":"pending"})", R"({"status":"running"})", R"({"status":"success"})"},
            "成功",
            TaskEnd::Succeeded,
            1,
            3},
        PolicyCase{"failed", {R"({"status":"failed"})"}, "失败", TaskEnd::Failed, 0, 1},
        PolicyCase{"running and failed",
                   {R"({"status":"running","x":"failed"})"},
                   "失败",
                   TaskEnd::Failed,
                   0,
                   1},
        PolicyCase{"pending then failed",
                   {R"({"status":"pending"})", R"({"status":"failed","task_errno":-8})"},
                   "失败",
                   TaskEnd::Failed,
                   0,
                   2},
        // Both words: counted as a success, then marked failed; polling stops.
        PolicyCase{"both words",
                   {R"({"status":"pending"})", R"({"s":"success","t":"failed"})"},
                   "失败",
                   TaskEnd::Failed,
                   1,
                   2},
        PolicyCase{"first success wins",
                   {R"({"s":"success","t":"failed"})"},
                   "成功",
                   TaskEnd::Succeeded,
                   1,
                   1},
        // A first answer holding "pending" and "failed" ends at once; the row shows the failure.
        PolicyCase{"pending and failed",
                   {R"({"s":"pending","t":"failed"})"},
                   "失败",
                   TaskEnd::Failed,
                   0,
                   1},
        // Lost and garbled answers say nothing about the task: it is asked again.
        PolicyCase{
            "empty answers", {"", "", R"({"status":"success"})"}, "成功", TaskEnd::Succeeded, 1, 3},
        PolicyCase{"garbage then success",
                   {R"({"status":"pending"})", "\x1f\x8b\x08\xf0\x99", R"({"status":"succ)",
                    R"({"status":"success"})"},
                   "成功",
                   TaskEnd::Succeeded,
                   1,
                   4}),
    [](const auto& info) {
      // gtest test names allow only letters, digits and '_', so "first success wins" becomes
      // "first_success_wins".
      std::string name = info.param.label;
      // Each byte is cast to unsigned char because std::isalnum is undefined for negative char
      // values.
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// Without a task id nothing can be polled, so the row fails after the single submission request.
TEST(RenamePolicyEdges, NoTaskIdFailsTheRowWithoutAQuery) {
  FakeBatch f;
  f.view.appendRow();
  f.http.answers = {R"({"errno":-6})"};
  int successCount = 0;
  EXPECT_EQ(runRenameTask(f.ctx, "filelist=X", 0, successCount, {}).end, TaskEnd::NotSubmitted);
  EXPECT_EQ(f.view.cell(0, kStatusColumn), batch_text::failure());
  EXPECT_EQ(f.http.requests.size(), 1u);
}

// A fallback answer of "running" never ends the task; a 30 ms poll bound must cut it short, well
// inside 5 s, after more than one query.
TEST(RenamePolicyEdges, ATaskThatNeverEndsFailsAtTheBound) {
  FakeBatch f;
  f.view.appendRow();
  f.http.answers = {kSubmitted};
  f.http.fallback = R"({"status":"running"})";
  BatchSettings settings;
  settings.renamePollBound = 30ms;
  int successCount = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(runRenameTask(f.ctx, "filelist=X", 0, successCount, settings).end, TaskEnd::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(f.view.cell(0, kStatusColumn), batch_text::failure());
  EXPECT_GT(f.requestsTo("/share/taskquery"), 1);
}

// With no fallback, every answer after the submission is empty; the task is given up after
// silentAnswerLimit queries, with a 500 ms pause between each pair, which makes one pause fewer
// than the number of queries.
TEST(RenamePolicyEdges, AServiceThatNeverAnswersIsGivenUpOnSoon) {
  FakeBatch f;
  f.view.appendRow();
  f.http.answers = {kSubmitted};  // then nothing but empty answers
  int successCount = 0;
  EXPECT_EQ(runRenameTask(f.ctx, "filelist=X", 0, successCount, {}).end, TaskEnd::TimedOut);
  EXPECT_EQ(f.view.cell(0, kStatusColumn), batch_text::failure());
  EXPECT_EQ(f.requestsTo("/share/taskquery"), BatchSettings().silentAnswerLimit);
  EXPECT_EQ(f.shell.pauses, std::vector<int>(BatchSettings().silentAnswerLimit - 1, 500));
}

// The submission URL carries opera=rename as set in state.operation, plus async=2 and the session
// parameters; the query URL then carries the task id exactly as it was cut.
TEST(RenamePolicyEdges, RequestsCarryTheExactUrlsAndTheSameBody) {
  FakeBatch f;
  f.view.appendRow();
  f.state.operation = "rename";
  f.http.answers = {R"({"taskid":12,"x":1})", R"({"status":"pending"})", R"({"status":"success"})"};
  int successCount = 0;
  runRenameTask(f.ctx, "filelist=%5B%5D", 0, successCount, {});
  ASSERT_EQ(f.http.requests.size(), 3u);
  EXPECT_EQ(f.http.requests[0].url,
            "http://web.test/api/filemanager?opera=rename&async=2&channel=chunlei&web=1"
            "&app_id=250528&bdstoken=tok&clienttype=0");
  // The task id is put into the query as it was cut, members after it included.
  EXPECT_EQ(f.http.requests[1].url,
            "http://web.test/share/taskquery?taskid=12,\"x\":1&channel=chunlei&web=1"
            "&app_id=250528&bdstoken=tok&clienttype=0");
  // Both the submission and the queries are POSTs that repeat the same filelist body.
  for (const auto& request : f.http.requests) {
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "filelist=%5B%5D");
  }
}

// No row is appended because runDeleteTask takes no row index; the outcome is read from the
// success count and the SuccessCount field.
class DeletePolicy : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(DeletePolicy, EndsAsTheAnswersSay) {
  const PolicyCase& c = GetParam();
  FakeBatch f;
  f.state.operation = "delete";
  f.http.answers = c.answers;
  f.http.answers.push_front(kSubmitted);
  int successCount = 0;
  const TaskResult result = runDeleteTask(f.ctx, "filelist=BODY", successCount, {});
  EXPECT_EQ(result.end, c.end);
  EXPECT_EQ(successCount, c.successCount);
  EXPECT_EQ(f.requestsTo("/share/taskquery"), c.queries);
  // 6000 ms before every further query.
  EXPECT_EQ(f.shell.pauses, std::vector<int>(c.queries - 1, 6000));
  // The field reads "1" after a counted success and stays empty otherwise.
  EXPECT_EQ(f.view.text(Field::SuccessCount), c.successCount ? "1" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DeletePolicy,
    ::testing::Values(
        PolicyCase{"first success", {R"({"status":"success"})"}, "", TaskEnd::Succeeded, 1, 1},
        PolicyCase{
            "running running success",
            {R"({"status":"running"})", R"({"status":"running"})", R"({"status":"success"})"},
            "",
            TaskEnd::Succeeded,
            0,
            3},
        PolicyCase{"first failed", {R"({"status":"failed"})"}, "", TaskEnd::Failed, 0, 1},
        PolicyCase{
            "pending and failed", {R"({"s":"pending","t":"failed"})"}, "", TaskEnd::Failed, 0, 1},
        PolicyCase{"empty then failed", {"", R"({"status":"failed"})"}, "", TaskEnd::Failed, 0, 2}),
    [](const auto& info) {
      std::string name = info.param.label;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// A task that stays "running" must end at a 30 ms deletePollBound, with no success counted.
TEST(DeletePolicyEdges, ATaskThatNeverEndsEndsAtTheBound) {
  FakeBatch f;
  f.http.answers = {kSubmitted};
  f.http.fallback = R"({"status":"running"})";
  BatchSettings settings;
  settings.deletePollBound = 30ms;
  int successCount = 0;
  EXPECT_EQ(runDeleteTask(f.ctx, "filelist=X", successCount, settings).end, TaskEnd::TimedOut);
  EXPECT_EQ(successCount, 0);
}

// A stop raised during the first 6000 ms pause ends polling after two queries.
TEST(DeletePolicyEdges, AStopEndsThePacedPollInsteadOfQueryingBackToBack) {
  FakeBatch f;
  f.http.answers = {kSubmitted};
  f.http.fallback = R"({"status":"running"})";
  f.shell.onPause = [&](int) { f.shell.stop = true; };  // the user stops during the first pause
  int successCount = 0;
  EXPECT_EQ(runDeleteTask(f.ctx, "filelist=X", successCount, {}).end, TaskEnd::TimedOut);
  EXPECT_EQ(f.requestsTo("/share/taskquery"), 2);  // the first answer and one after the pause
}

}  // namespace
}  // namespace netdisk
