/*
 * Tests deleteCommand over the fake context: it asks for confirmation with the row count, builds
 * the list text and request body from the found paths, submits one delete task and queries it,
 * then marks each row. Nothing is sent when the list is empty, the prompt is declined, a stop is
 * pending or there is no session. When the task's outcome is unsure, rows are marked by whether a
 * search for the found keyword still lists their paths.
 */
#include "batch/delete_command.h"

#include <gtest/gtest.h>

#include "batch/batch_texts.h"
#include "batch_fixture.h"
#include "gbk.h"

namespace netdisk {
namespace {

using testing::FakeBatch;
using testing::gbk;

// A declined prompt leaves rows waiting and modeDelete at 0.
TEST(DeleteCommand, DeclinedConfirmationSendsNothing) {
  FakeBatch f;
  f.list({"/a/x.txt", "/b/y.txt"}, batch_text::waiting());
  f.shell.confirmAnswers = {false};
  deleteCommand(f.ctx);
  ASSERT_EQ(f.shell.confirmations.size(), 1u);
  EXPECT_EQ(f.shell.confirmations[0].message, gbk("确定删除 2 个文件吗？"));
  EXPECT_TRUE(f.http.requests.empty());
  EXPECT_EQ(f.view.rows()[0][2], batch_text::waiting());
  EXPECT_EQ(f.state.modeDelete, 0);
}

// With no rows the status tells so, and no prompt is shown.
TEST(DeleteCommand, NoListedFileSendsNothingAndAsksNothing) {
  FakeBatch f;
  deleteCommand(f.ctx);
  EXPECT_TRUE(f.shell.confirmations.empty());
  EXPECT_TRUE(f.http.requests.empty());
  EXPECT_EQ(f.view.text(Field::Status), batch_text::nothingToDelete());
}

// The list text joins paths with "," between them and no outer quotes, each inner quote escaped as
// \". The body is that JSON array, percent-encoded. The answers give a task id, then a successful
// query.
TEST(DeleteCommand, BuildsTheListTextFromEscapedPathsAndMarksEveryRow) {
  FakeBatch f;
  f.list({"/a/x.txt", "/b/y\"q.txt", "/c/z.txt"}, batch_text::waiting());
  f.state.modeReplace = 1;  // a replace run came first
  f.state.operation = "rename";
  f.shell.confirmAnswers = {true};
  f.http.answers = {R"({"taskid":9})", R"({"status":"success"})"};
  deleteCommand(f.ctx);
  EXPECT_EQ(f.view.text(Field::DeleteBuffer), R"(/a/x.txt","/b/y\"q.txt","/c/z.txt)");
  ASSERT_EQ(f.http.requests.size(), 2u);
  EXPECT_EQ(f.http.requests[0].body,
            "filelist=%5B%22%2Fa%2Fx.txt%22%2C%22%2Fb%2Fy%5C%22q.txt%22%2C%22%2Fc%2Fz.txt%22%5D");
  EXPECT_NE(f.http.requests[0].url.find("opera=delete"), std::string::npos);
  for (const auto& row : f.view.rows()) EXPECT_EQ(row[2], batch_text::success());
  // The field reads 1 while the status line counts 3 rows.
  EXPECT_EQ(f.view.text(Field::SuccessCount), "1");
  EXPECT_EQ(f.view.text(Field::Status), gbk("删除结束：成功 3，失败 0"));
  EXPECT_EQ(f.state.modeDelete, 1);
  EXPECT_EQ(f.state.modeReplace + f.state.modeAffix + f.state.modeInsert, 0);
  EXPECT_EQ(f.state.operation, "delete");
  // Running a delete switches the other modes off and sets the operation, yet keeps the found
  // arrays.
  EXPECT_EQ(f.state.foundPaths.size(), 3u);  // the arrays stay for another click
}

// A single path has no separators.
TEST(DeleteCommand, OneListedPathGivesItsListText) {
  FakeBatch f;
  f.list({"/a/x.txt"}, batch_text::waiting());
  f.shell.confirmAnswers = {true};
  f.http.answers = {R"({"taskid":9})", R"({"status":"success"})"};
  deleteCommand(f.ctx);
  EXPECT_EQ(f.view.text(Field::DeleteBuffer), "/a/x.txt");
}

// The second row goes straight into the found arrays, with a "?" in its path. It is not sent or
// counted in the prompt and is marked failed.
TEST(DeleteCommand, RowsThatCouldNameAnotherFileAreLeftOut) {
  FakeBatch f;
  f.list({"/a/x.txt"}, batch_text::waiting());
  f.state.foundNames.push_back(gbk("相册.jpg"));
  f.state.foundPaths.push_back(gbk("/d/相册?.jpg"));
  f.view.appendRow();
  f.shell.confirmAnswers = {true};
  f.http.answers = {R"({"taskid":9})", R"({"status":"success"})"};
  deleteCommand(f.ctx);
  EXPECT_EQ(f.shell.confirmations[0].message, gbk("确定删除 1 个文件吗？"));
  EXPECT_EQ(f.view.text(Field::DeleteBuffer), "/a/x.txt");
  EXPECT_EQ(f.view.rows()[0][2], batch_text::success());
  EXPECT_EQ(f.view.rows()[1][2], batch_text::failure());
}

// No prompt and no request; the rows stay waiting.
TEST(DeleteCommand, AStopBeforeItBeganAsksAndSendsNothing) {
  // The stop came during the search that listed the rows.
  FakeBatch f;
  f.list({"/a/x.txt"}, batch_text::waiting());
  f.shell.stop = true;
  f.shell.confirmAnswers = {true};
  deleteCommand(f.ctx);
  EXPECT_TRUE(f.http.requests.empty());
  EXPECT_TRUE(f.shell.confirmations.empty());
  EXPECT_EQ(f.view.rows()[0][2], batch_text::waiting());
  EXPECT_EQ(f.view.text(Field::Status), batch_text::deleteStopped());
}

// A file still listed is failed and one gone succeeds, but only when the listings settle it. Two
// listings that disagree, lost re-listings (six searches) or no keyword (no search) fail every
// row.
TEST(DeleteCommand, AnUncertainTaskMarksRowsByWhatTheKeywordStillLists) {
  const std::string stillThere =
      R"({"errno":0,"list":[{"path":"\/b\/y.txt","server_filename":"y.txt"}]})";
  const struct {
    const char* label;
    std::vector<std::string> answers;  // submission, queries, then the re-listing
    Text keyword;
    std::vector<Text> statuses;
    int searches;
  } cases[] = {
      {"the task failed",
       {R"({"taskid":9})", R"({"status":"failed"})", stillThere},
       "txt",
       {batch_text::success(), batch_text::failure(), batch_text::success()},
       1},
      {"the submission's answer was lost: two listings agree",
       {"", stillThere, stillThere},
       "txt",
       {batch_text::success(), batch_text::failure(), batch_text::success()},
       2},
      {"the submission's answer was lost: the second listing shows a file the first missed",
       {"", stillThere,
        R"({"errno":0,"list":[{"path":"\/b\/y.txt","server_filename":"y.txt"},)"
        R"({"path":"\/c\/z.txt","server_filename":"z.txt"}]})"},
       "txt",
       {batch_text::failure(), batch_text::failure(), batch_text::failure()},
       2},
      {"the re-listing's answers were lost",
       {"", ""},
       "txt",
       {batch_text::failure(), batch_text::failure(), batch_text::failure()},
       6},
      {"the rows came from no one keyword",
       {R"({"taskid":9})", R"({"status":"failed"})"},
       "",
       {batch_text::failure(), batch_text::failure(), batch_text::failure()},
       0},
  };
  // A fresh fake for each case, with its answers in the order they are asked for.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakeBatch f;
    f.list({"/a/x.txt", "/b/y.txt", "/c/z.txt"}, batch_text::waiting());
    f.state.foundKeyword = c.keyword;
    f.shell.confirmAnswers = {true};
    f.http.answers.assign(c.answers.begin(), c.answers.end());
    deleteCommand(f.ctx);
    std::vector<Text> statuses;
    for (const auto& row : f.view.rows()) statuses.push_back(row[2]);
    EXPECT_EQ(statuses, c.statuses);
    EXPECT_EQ(f.requestsTo("/api/search?"), c.searches);
    // Exactly one filemanager request in every case: an unsure task is checked by searching, not
    // resubmitted.
    EXPECT_EQ(f.requestsTo("/api/filemanager"), 1);
  }
}

// Without a session the login window opens once and no prompt or delete follows.
TEST(DeleteCommand, WithoutASessionLogsInAndDeletesNothing) {
  FakeBatch f;
  f.state.loggedIn = 0;
  f.list({"/a/x.txt"}, batch_text::waiting());
  deleteCommand(f.ctx);
  EXPECT_EQ(f.shell.loginWindowsOpened, 1);
  EXPECT_TRUE(f.shell.confirmations.empty());
  EXPECT_EQ(f.requestsTo("/api/filemanager"), 0);
}

}  // namespace
}  // namespace netdisk
