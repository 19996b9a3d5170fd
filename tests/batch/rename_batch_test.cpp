#include "batch/rename_batch.h"

#include <gtest/gtest.h>

#include "batch/batch_texts.h"
#include "batch_fixture.h"
#include "gbk.h"

namespace netdisk {
namespace {

using testing::FakeBatch;
using testing::gbk;

constexpr const char* kSubmitted = R"({"errno":0,"taskid":7})";
constexpr const char* kSuccess = R"({"errno":0,"status":"success"})";

// Every submission is answered with a task id, every query with success.
void answerEverythingWithSuccess(FakeBatch& f) {
  f.http.answers.clear();
  f.http.fallback.clear();
  f.http.answers = {};
  // Alternate: a submission then one query, as many times as needed.
  for (int i = 0; i < 20; ++i) {
    f.http.answers.push_back(kSubmitted);
    f.http.answers.push_back(kSuccess);
  }
}

TEST(RenameBatch, PausesAfterEverySentRowAndNeverAfterAnExcludedOne) {
  FakeBatch f;
  f.list({"/d/ab1.txt", "/d/ab_tmp.txt", "/d/ab2.txt"}, batch_text::waiting());
  f.view.setText(Field::Keyword, "ab");
  f.view.setText(Field::InsertText, "-");
  f.view.setText(Field::Exclusion, "tmp");
  answerEverythingWithSuccess(f);
  std::vector<RowOutcome> outcomes;
  renameCommand(f.ctx, RenameMode::Insert,
                {{}, [&](const RowOutcome& o) { outcomes.push_back(o); }});

  EXPECT_EQ(f.shell.pauses, (std::vector<int>{1000, 1000}));  // FakeShell picks the low end
  EXPECT_EQ(f.shell.randomRanges, (std::vector<std::pair<int, int>>{{1000, 3000}, {1000, 3000}}));
  EXPECT_EQ(f.requestsTo("/api/filemanager"), 2);
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[0].newName, "-ab1.txt");
  EXPECT_EQ(outcomes[1].newName, "ab_tmp.txt");
  EXPECT_EQ(outcomes[1].answer, "");  // excluded: nothing sent
  EXPECT_EQ(outcomes[2].status, batch_text::success());
  // The excluded row counts, and the box shows it with the next success.
  EXPECT_EQ(f.view.text(Field::SuccessCount), "3");
  EXPECT_EQ(f.view.rows()[1][2], batch_text::success());
  EXPECT_EQ(f.view.text(Field::Status), batch_text::renameFinished());
  EXPECT_EQ(f.state.modeInsert, 1);
  EXPECT_EQ(f.state.operation, "rename");
  EXPECT_TRUE(f.state.foundNames.empty() && f.state.foundPaths.empty() && f.state.newNames.empty());
}

TEST(RenameBatch, AnExcludedLastRowLeavesTheBoxBehind) {
  FakeBatch f;
  f.list({"/d/ab1.txt", "/d/ab_tmp.txt"}, batch_text::waiting());
  f.view.setText(Field::Keyword, "ab");
  f.view.setText(Field::InsertText, "-");
  f.view.setText(Field::Exclusion, "tmp");
  answerEverythingWithSuccess(f);
  renameCommand(f.ctx, RenameMode::Insert);
  EXPECT_EQ(f.view.text(Field::SuccessCount), "1");
}

TEST(RenameBatch, ReadsTheControlsAnewForEachRow) {
  FakeBatch f;
  f.list({"/d/a.txt", "/d/b.txt"}, batch_text::waiting());
  f.view.setText(Field::Prefix, "X");
  answerEverythingWithSuccess(f);
  f.shell.onPause = [&](int) { f.view.setText(Field::Prefix, "Y"); };
  renameCommand(f.ctx, RenameMode::Affix);
  EXPECT_EQ(f.view.rows()[0][0], "Xa.txt");
  EXPECT_EQ(f.view.rows()[1][0], "Yb.txt");
}

TEST(RenameBatch, AStopEndsTheRunAfterTheCurrentRow) {
  FakeBatch f;
  f.list({"/d/a1", "/d/a2", "/d/a3"}, batch_text::waiting());
  f.view.setText(Field::Keyword, "a");
  f.view.setText(Field::Replacement, "b");
  answerEverythingWithSuccess(f);
  f.shell.onPause = [&](int) { f.shell.stop = true; };
  renameCommand(f.ctx, RenameMode::Replace);
  EXPECT_EQ(f.view.rows()[0][2], batch_text::success());
  EXPECT_EQ(f.view.rows()[1][2], batch_text::waiting());
  EXPECT_EQ(f.view.rows()[2][2], batch_text::waiting());
  EXPECT_EQ(f.requestsTo("/api/filemanager"), 1);
  EXPECT_TRUE(f.state.foundNames.empty() && f.state.newNames.empty());
  EXPECT_EQ(f.view.text(Field::Status), batch_text::renameFinished());
}

TEST(RenameBatch, AStopBeforeTheFirstRowSendsNothing) {
  // The stop came during the search that listed the rows.
  FakeBatch f;
  f.list({"/d/a1", "/d/a2"}, batch_text::waiting());
  f.view.setText(Field::Prefix, "x");
  answerEverythingWithSuccess(f);
  f.shell.stop = true;
  renameCommand(f.ctx, RenameMode::Affix);
  EXPECT_TRUE(f.http.requests.empty());
  EXPECT_EQ(f.view.rows()[0][2], batch_text::waiting());
  EXPECT_EQ(f.view.text(Field::SuccessCount), "0");
  EXPECT_EQ(f.view.text(Field::Status), batch_text::renameFinished());
}

TEST(RenameBatch, TheRequestBodyEscapesAndEncodesPathAndNewName) {
  // CJK, a space, "_~" (not kept by the encoding), a quote and a backslash (JSON-escaped first).
  FakeBatch f;
  f.list({gbk("/目录/a b_~\"\\.txt")}, batch_text::waiting());
  f.view.setText(Field::Prefix, gbk("新 "));
  answerEverythingWithSuccess(f);
  renameCommand(f.ctx, RenameMode::Affix);
  ASSERT_EQ(f.http.requests.size(), 2u);
  const std::string body =
      "filelist=%5B%7B%22path%22%3A%22%2F%E7%9B%AE%E5%BD%95%2Fa%20b%5F%7E%5C%22%5C%5C.txt"
      "%22%2C%22newname%22%3A%22%E6%96%B0%20a%20b%5F%7E%5C%22%5C%5C.txt%22%7D%5D";
  EXPECT_EQ(f.http.requests[0].body, body);
  EXPECT_EQ(f.http.requests[1].body, body);  // the query repeats it byte for byte
  EXPECT_EQ(f.view.rows()[0][2], batch_text::success());
}

TEST(RenameBatch, ScrollsFourRowsAheadAndShowsPathAndNewName) {
  FakeBatch f;
  f.list({"/d/a1", "/d/a2", "/d/a3", "/d/a4", "/d/a5", "/d/a6"}, batch_text::waiting());
  f.view.setText(Field::Keyword, "A");  // ASCII case ignored
  f.view.setText(Field::Replacement, "z");
  answerEverythingWithSuccess(f);
  renameCommand(f.ctx, RenameMode::Replace);
  // Row r + 4 for row r; on the last four rows there is no such row and the list stays.
  EXPECT_EQ(f.view.scrolledTo, (std::vector<int>{4, 5}));
  EXPECT_EQ(f.view.rows()[5][0], "z6");
  EXPECT_EQ(f.view.rows()[5][1], "/d/a6");
}

TEST(RenameBatch, RowsThatCouldNameAnotherFileAreNeverSent) {
  FakeBatch f;
  f.list({"/d/ok.txt"}, batch_text::waiting());
  // An emoji the name decoder dropped while the path got "?"; and a name cut at a quote.
  f.state.foundNames.push_back(gbk("相册.jpg"));
  f.state.foundPaths.push_back(gbk("/d/相册?.jpg"));
  f.state.foundNames.push_back("say");
  f.state.foundPaths.push_back("/d/say\"hi\".txt");
  f.view.appendRow();
  f.view.appendRow();
  f.view.setText(Field::Prefix, "N-");
  answerEverythingWithSuccess(f);
  renameCommand(f.ctx, RenameMode::Affix);
  EXPECT_EQ(f.requestsTo("/api/filemanager"), 1);
  EXPECT_EQ(f.view.rows()[1][2], batch_text::failure());
  EXPECT_EQ(f.view.rows()[2][2], batch_text::failure());
  EXPECT_EQ(f.shell.pauses.size(), 1u);
}

TEST(RenameBatch, NoFoundFilesSendsNothing) {
  FakeBatch f;
  renameCommand(f.ctx, RenameMode::Replace);
  EXPECT_TRUE(f.http.requests.empty());
  EXPECT_EQ(f.view.text(Field::SuccessCount), "0");
  EXPECT_EQ(f.view.text(Field::Status), batch_text::renameFinished());
}

TEST(RenameBatch, WithoutASessionLogsInAndRenamesNothing) {
  FakeBatch f;
  f.state.loggedIn = 0;
  f.list({"/d/a.txt"}, batch_text::waiting());
  renameCommand(f.ctx, RenameMode::Replace);
  EXPECT_EQ(f.shell.loginWindowsOpened, 1);
  EXPECT_EQ(f.state.modeReplace, 0);
  EXPECT_EQ(f.requestsTo("/api/filemanager"), 0);
  EXPECT_EQ(f.state.foundNames.size(), 1u);
}

TEST(RenameBatch, ALostSubmissionAnswerIsLookedUpInTheAccount) {
  // The service carried out the rename but its answer was lost: the account shows the new name.
  FakeBatch f;
  f.list({"/d/a.txt"}, batch_text::waiting());
  f.view.setText(Field::Prefix, "N");
  f.http.answers = {
      "",  // the submission's answer is lost
      R"({"errno":0,"list":[{"path":"\/d\/Na.txt","server_filename":"Na.txt"}]})",
      R"({"errno":0,"list":[{"path":"\/d\/Na.txt","server_filename":"Na.txt"}]})",
  };
  std::vector<RowOutcome> outcomes;
  renameCommand(f.ctx, RenameMode::Affix,
                {{}, [&](const RowOutcome& o) { outcomes.push_back(o); }});
  EXPECT_EQ(f.view.rows()[0][2], batch_text::success());
  EXPECT_EQ(f.view.text(Field::SuccessCount), "1");
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].status, batch_text::success());
}

TEST(RenameBatch, APollThatGivesUpIsLookedUpInTheAccount) {
  // The task ended at a query whose answer was lost, and so were the next ones.
  FakeBatch f;
  f.list({"/d/a.txt"}, batch_text::waiting());
  f.view.setText(Field::Prefix, "N");
  f.http.answers = {R"({"errno":0,"taskid":7})", R"({"status":"pending"})"};
  for (int i = 0; i < BatchSettings().silentAnswerLimit; ++i) f.http.answers.push_back("");
  f.http.answers.push_back(
      R"({"errno":0,"list":[{"path":"\/d\/Na.txt","server_filename":"Na.txt"}]})");
  f.http.answers.push_back(R"({"errno":0,"list":[]})");  // the old name is gone
  renameCommand(f.ctx, RenameMode::Affix);
  EXPECT_EQ(f.view.rows()[0][2], batch_text::success());
  EXPECT_EQ(f.requestsTo("/api/search"), 2);
}

TEST(RenameBatch, ALostSubmissionAnswerWithNoRenameInTheAccountFails) {
  FakeBatch f;
  f.list({"/d/a.txt"}, batch_text::waiting());
  f.view.setText(Field::Prefix, "N");
  BatchOptions options;
  options.settings.lookupAttempts = 3;
  f.http.answers = {
      "",
      R"({"errno":0,"list":[{"path":"\/d\/Na.t)",  // cut off: asked again
      R"({"errno":0,"list":[]})",                  // the new name is not there
  };
  renameCommand(f.ctx, RenameMode::Affix, options);
  EXPECT_EQ(f.view.rows()[0][2], batch_text::failure());
  EXPECT_EQ(f.view.text(Field::SuccessCount), "0");
  EXPECT_EQ(f.requestsTo("/api/search"), 2);
}

}  // namespace
}  // namespace netdisk
