// File-manager tasks: submission, the task's states, and what each does to the account.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <tuple>

#include "support/sim_process.h"

namespace netdisk::testing {
namespace {

// Percent-encodes every byte except ASCII letters, digits, '-' and '.', so spaces and each byte of
// a UTF-8 character are escaped; for example "/a b" becomes "%2Fa%20b".
std::string encodeForm(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.') {
      out.push_back(static_cast<char>(c));
    } else {
      // The high nibble and then the low nibble index kHex, giving two uppercase hex digits.
      out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return out;
}

// start replaces any running simulator and logs in again, so a test can restart with other
// options; session_ belongs to the default account unless a test swaps it.
class SimTasks : public ::testing::Test {
 protected:
  void start(const std::vector<std::string>& files, std::vector<std::string> args = {}) {
    // --quiet is added to every start, whatever the test passes.
    args.push_back("--quiet");
    sim_ = std::make_unique<SimProcess>(SimProcess::withFiles(files, args));
    session_ = sim_->login();
  }

  // Submits a task; gives the whole answer.
  nlohmann::json submit(const std::string& opera, const std::string& fileListJson) {
    const SimResponse r =
        sim_->post("/api/filemanager?opera=" + opera + "&async=2" + session_.apiQuery(),
                   "filelist=" + encodeForm(fileListJson), session_.cookie);
    EXPECT_EQ(r.status, 200);
    // The raw text is kept so tests can look at it as text, the way the client reads the task id.
    lastSubmitText_ = r.body;
    return nlohmann::json::parse(r.body);
  }
  nlohmann::json rename(const std::string& path, const std::string& newName) {
    return submit("rename", nlohmann::json::array({{{"path", path}, {"newname", newName}}}).dump());
  }
  nlohmann::json query(std::uint64_t taskId) {
    const SimResponse r =
        sim_->post("/share/taskquery?taskid=" + std::to_string(taskId) + session_.apiQuery(), "",
                   session_.cookie);
    EXPECT_EQ(r.status, 200);
    return nlohmann::json::parse(r.body);
  }
  // Queries until the task ends; gives the statuses seen and the last answer.
  std::vector<std::string> runToEnd(std::uint64_t taskId, nlohmann::json* last = nullptr) {
    std::vector<std::string> seen;
    for (int i = 0; i < 20; ++i) {
      const nlohmann::json answer = query(taskId);
      seen.push_back(answer.value("status", "?"));
      // last is overwritten on each query, so it holds the answer that ended the loop.
      if (last != nullptr) *last = answer;
      if (seen.back() == "success" || seen.back() == "failed") break;
    }
    return seen;
  }

  std::unique_ptr<SimProcess> sim_;
  SimSession session_;
  std::string lastSubmitText_;
};

TEST_F(SimTasks, RenameRunsPendingRunningSuccessAndChangesTheAccountOnlyAtTheEnd) {
  start({"/课程/第01集 示例.mp4", "/课程/other.txt"});
  // Files are listed in path order, and "other" sorts before the Chinese name, so index 1 is the
  // file being renamed; its fs_id must survive the rename.
  const auto fsId = sim_->state()["files"][1]["fs_id"];
  const nlohmann::json accepted = rename("/课程/第01集 示例.mp4", "第01集 正式.mp4");
  EXPECT_EQ(accepted["errno"], 0);
  EXPECT_TRUE(accepted["info"].is_array());
  // The client reads the id between `taskid":` and the next "}".
  const size_t marker = lastSubmitText_.find("taskid\":");
  ASSERT_NE(marker, std::string::npos);
  const std::string idText =
      lastSubmitText_.substr(marker + 8, lastSubmitText_.find('}', marker) - marker - 8);
  EXPECT_EQ(idText, std::to_string(accepted["taskid"].get<std::uint64_t>()));

  const auto id = accepted["taskid"].get<std::uint64_t>();
  // By default each query moves the task one stage: pending, then running, then success; the files
  // change only at success.
  EXPECT_EQ(query(id)["status"], "pending");
  const std::vector<std::string> before = {"/课程/other.txt", "/课程/第01集 示例.mp4"};
  EXPECT_EQ(sim_->filePaths(), before);
  EXPECT_EQ(query(id)["status"], "running");
  EXPECT_EQ(sim_->filePaths(), before);
  const nlohmann::json end = query(id);
  EXPECT_EQ(end["status"], "success");
  EXPECT_FALSE(end.contains("task_errno"));
  EXPECT_EQ(sim_->filePaths(),
            (std::vector<std::string>{"/课程/other.txt", "/课程/第01集 正式.mp4"}));
  EXPECT_EQ(sim_->state()["files"][1]["fs_id"], fsId);
  EXPECT_EQ(query(id)["status"], "success");  // an ended task keeps answering its end

  const auto next = rename("/课程/other.txt", "more.txt")["taskid"].get<std::uint64_t>();
  // Task ids increase from one submission to the next.
  EXPECT_GT(next, id);
}

TEST_F(SimTasks, EachRenameFailureReasonEndsFailedWithItsErrnoAndChangesNothing) {
  const std::vector<std::string> files = {"/docs/a.txt", "/docs/taken.txt", "/other/a.txt"};
  start(files);
  // The expected codes are -9 for a missing path, -7 for an invalid name and -8 for a name already
  // taken; "/docs/A.TXT" shows that path lookup keeps case even though name conflicts ignore it.
  const std::vector<std::tuple<std::string, std::string, int>> cases = {
      {"/docs/missing.txt", "b.txt", -9},
      {"/docs/a.txt", "", -7},
      {"/docs/a.txt", "b\\c.txt", -7},
      {"/docs/a.txt", "b/c.txt", -7},
      {"/docs/a.txt", "b:c.txt", -7},
      {"/docs/a.txt", "b*c.txt", -7},
      {"/docs/a.txt", "b?c.txt", -7},
      {"/docs/a.txt", "b\"c.txt", -7},
      {"/docs/a.txt", "b<c.txt", -7},
      {"/docs/a.txt", "b>c.txt", -7},
      {"/docs/a.txt", "b|c.txt", -7},
      {"/docs/a.txt", ".hidden", -7},
      {"/docs/a.txt", "trailing.", -7},
      {"/docs/a.txt", " lead.txt", -7},
      {"/docs/a.txt", "trail.txt ", -7},
      {"/docs/a.txt", "\ttab.txt", -7},
      {"/docs/a.txt", "taken.txt", -8},
      {"/docs/A.TXT", "b.txt", -9},
      // Names compare with ASCII case ignored; a name is at most 255 bytes; U+3000 is white.
      {"/docs/a.txt", "TAKEN.txt", -8},
      {"/docs/a.txt", std::string(256, 'n'), -7},
      {"/docs/a.txt", "\u3000a.txt", -7},
  };
  // Each rejected rename is still accepted as a task and passes through pending and running before
  // it fails, so errors appear only in task_errno.
  for (const auto& [path, newName, taskErrno] : cases) {
    const nlohmann::json accepted = rename(path, newName);
    ASSERT_EQ(accepted["errno"], 0) << newName;
    nlohmann::json last;
    const auto seen = runToEnd(accepted["taskid"].get<std::uint64_t>(), &last);
    EXPECT_EQ(seen, (std::vector<std::string>{"pending", "running", "failed"})) << newName;
    EXPECT_EQ(last["task_errno"], taskErrno) << path << " -> '" << newName << "'";
  }
  EXPECT_EQ(sim_->filePaths(),
            (std::vector<std::string>{"/docs/a.txt", "/docs/taken.txt", "/other/a.txt"}));
  // Names that only look unusual are accepted, and so is a change of case alone.
  std::string current = "/other/a.txt";
  // Renames chain through /other, which sorts last, so filePaths()[2] is always the current name;
  // "A.B.C.txt" tests a case-only change and the 255-byte name sits exactly at the limit.
  for (const std::string& name :
       std::vector<std::string>{"a.b.c.txt", "A.B.C.txt", "名 字.txt", "100% 'ok'.txt",
                                "x(1)&[2].txt", std::string(255, 'n')}) {
    const auto id = rename(current, name)["taskid"].get<std::uint64_t>();
    EXPECT_EQ(runToEnd(id).back(), "success") << name;
    current = "/other/" + name;
    EXPECT_EQ(sim_->filePaths()[2], current);
  }
}

TEST_F(SimTasks, RenamingAFolderMovesItsContent) {
  start({"/课程资料/第1讲/a.pdf", "/课程资料/第1讲/b.pdf", "/课程资料/c.pdf", "/课程资料2/d.pdf"});
  const auto id = rename("/课程资料", "课件")["taskid"].get<std::uint64_t>();
  EXPECT_EQ(runToEnd(id).back(), "success");
  EXPECT_EQ(sim_->filePaths(), (std::vector<std::string>{"/课件/c.pdf", "/课件/第1讲/a.pdf",
                                                         "/课件/第1讲/b.pdf", "/课程资料2/d.pdf"}));
  std::vector<std::string> folders;
  const nlohmann::json state = sim_->state();
  for (const auto& f : state["folders"]) folders.push_back(f["path"]);
  // The folder list is updated along with the files, including the nested folder.
  EXPECT_EQ(folders, (std::vector<std::string>{"/课件", "/课件/第1讲", "/课程资料2"}));
}

TEST_F(SimTasks, DeleteRemovesWhatExistsAndSucceedsOnlyWhenAllExisted) {
  start({"/a/1.txt", "/a/2.txt", "/a/3.txt", "/b/sub/4.txt", "/c.txt"});
  // Deleting "/b" removes its whole subtree; the count right after submission shows nothing is
  // removed before the task runs.
  auto id = submit("delete", R"(["/a/1.txt","/b"])")["taskid"].get<std::uint64_t>();
  EXPECT_EQ(sim_->filePaths().size(), 5u);
  EXPECT_EQ(runToEnd(id), (std::vector<std::string>{"pending", "running", "success"}));
  EXPECT_EQ(sim_->filePaths(), (std::vector<std::string>{"/a/2.txt", "/a/3.txt", "/c.txt"}));

  nlohmann::json last;
  // One missing path fails the task with -9, but the existing items in the same list are still
  // deleted.
  id = submit("delete", R"(["/a/2.txt","/a/missing.txt","/c.txt"])")["taskid"].get<std::uint64_t>();
  EXPECT_EQ(runToEnd(id, &last).back(), "failed");
  EXPECT_EQ(last["task_errno"], -9);
  EXPECT_EQ(sim_->filePaths(), std::vector<std::string>{"/a/3.txt"});
}

TEST_F(SimTasks, BadSubmissionsAreRefusedWithoutATask) {
  start({"/a.txt"});
  // Each case is malformed for its operation: not JSON, a rename item without newname, bare
  // strings for rename, an empty list, objects for delete, an unclosed array, and bare strings for
  // move.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"rename", "not json"},    {"rename", R"([{"path":"/a.txt"}])"}, {"rename", R"(["/a.txt"])"},
      {"rename", "[]"},          {"delete", R"([{"path":"/a.txt"}])"}, {"delete", R"(["/a.txt")"},
      {"move", R"(["/a.txt"])"},
  };
  for (const auto& [opera, list] : cases) {
    const nlohmann::json answer = submit(opera, list);
    EXPECT_EQ(answer["errno"], 2) << opera << " " << list;
    EXPECT_FALSE(answer.contains("taskid")) << list;
  }
  const SimResponse noList = sim_->post(
      "/api/filemanager?opera=delete&async=2" + session_.apiQuery(), "", session_.cookie);
  EXPECT_EQ(nlohmann::json::parse(noList.body)["errno"], 2);
  // A wrong cookie or a missing cookie gives -6 before the list is examined, and an unknown task
  // id gives 2.
  const SimResponse noSession =
      sim_->post("/api/filemanager?opera=delete&async=2" + session_.apiQuery(),
                 "filelist=" + encodeForm(R"(["/a.txt"])"), "BDUSS=x");
  EXPECT_EQ(nlohmann::json::parse(noSession.body)["errno"], -6);
  const SimResponse queryNoSession =
      sim_->post("/share/taskquery?taskid=1" + session_.apiQuery(), "");
  EXPECT_EQ(nlohmann::json::parse(queryNoSession.body)["errno"], -6);
  EXPECT_EQ(query(12345)["errno"], 2);  // unknown task
  EXPECT_EQ(sim_->filePaths(), std::vector<std::string>{"/a.txt"});
}

TEST_F(SimTasks, TaskStepOptionsSetHowLongATaskTakes) {
  // --task-steps sets how many queries each stage lasts: 0 ends at the first query, and 3 gives
  // three pending, three running, then success.
  start({"/a.txt", "/b.txt"}, {"--task-steps", "0"});
  auto id = rename("/a.txt", "c.txt")["taskid"].get<std::uint64_t>();
  EXPECT_EQ(runToEnd(id), std::vector<std::string>{"success"});

  start({"/a.txt"}, {"--task-steps", "3"});
  id = rename("/a.txt", "c.txt")["taskid"].get<std::uint64_t>();
  EXPECT_EQ(runToEnd(id), (std::vector<std::string>{"pending", "pending", "pending", "running",
                                                    "running", "running", "success"}));

  // A task that never ends stays running through all 20 queries and changes nothing.
  start({"/a.txt"}, {"--task-never-ends"});
  id = rename("/a.txt", "c.txt")["taskid"].get<std::uint64_t>();
  const auto seen = runToEnd(id);
  EXPECT_EQ(seen.size(), 20u);
  EXPECT_EQ(seen.back(), "running");
  EXPECT_EQ(sim_->filePaths(), std::vector<std::string>{"/a.txt"});

  // With a step time the stages follow the simulator's clock instead of the query count; 650 ms is
  // past two 300 ms steps.
  start({"/a.txt"}, {"--task-steps", "0", "--task-step-ms", "300"});
  id = rename("/a.txt", "c.txt")["taskid"].get<std::uint64_t>();
  EXPECT_EQ(query(id)["status"], "pending");
  sim_->advanceClock(650);
  EXPECT_EQ(query(id)["status"], "success");
}

TEST_F(SimTasks, WithAStepTimeATaskIsCarriedOutEvenWhenNobodyQueriesIt) {
  start({"/a.txt", "/b.txt"}, {"--task-steps", "3", "--task-step-ms", "300"});
  const auto never = rename("/a.txt", "c.txt")["taskid"].get<std::uint64_t>();
  const auto abandoned = rename("/b.txt", "d.txt")["taskid"].get<std::uint64_t>();
  // After one query nobody polls this task again, yet the clock still carries it out.
  EXPECT_EQ(query(abandoned)["status"], "pending");  // then the client stops polling
  EXPECT_EQ(sim_->filePaths(), (std::vector<std::string>{"/a.txt", "/b.txt"}));
  sim_->advanceClock(650);
  EXPECT_EQ(sim_->filePaths(), (std::vector<std::string>{"/c.txt", "/d.txt"}));
  EXPECT_EQ(query(never)["status"], "success");
  EXPECT_EQ(query(abandoned)["status"], "success");

  // Even with a clock, --task-never-ends holds the task at running and leaves the file unchanged.
  start({"/a.txt"}, {"--task-step-ms", "100", "--task-never-ends"});
  const auto id = rename("/a.txt", "c.txt")["taskid"].get<std::uint64_t>();
  sim_->advanceClock(250);
  EXPECT_EQ(sim_->filePaths(), std::vector<std::string>{"/a.txt"});
  EXPECT_EQ(query(id)["status"], "running");
}

TEST_F(SimTasks, ADeleteOfThousandsOfLongPathsInOneFormBodyIsCarriedOut) {
  // A delete sends every path in one form body of hundreds of KB, far beyond 8 KiB.
  std::vector<std::string> files;
  for (int i = 0; i < 2010; ++i) {
    // Adding 10000 and dropping the first digit gives a zero-padded four-digit number; for
    // example, i = 7 gives "10007" and then "0007".
    const std::string number = std::to_string(10000 + i).substr(1);
    files.push_back("/课程资料/第二学期/高等数学（下）习题讲解与参考答案/第" + number +
                    "讲 多元函数微分学及其几何应用——例题精讲（完整版）.mp4");
  }
  // --max-files-per-task raises the per-task limit so that a list of 2000 paths is accepted.
  start(files, {"--max-files-per-task", "5000"});
  const std::vector<std::string> listed(files.begin(), files.begin() + 2000);
  const std::string body = "filelist=" + encodeForm(nlohmann::json(listed).dump());
  // Asserts that the body really is over 500 KiB, so the test covers large form bodies.
  ASSERT_GT(body.size(), 500u * 1024);
  const nlohmann::json accepted = submit("delete", nlohmann::json(listed).dump());
  ASSERT_EQ(accepted["errno"], 0) << lastSubmitText_;
  EXPECT_EQ(runToEnd(accepted["taskid"].get<std::uint64_t>()),
            (std::vector<std::string>{"pending", "running", "success"}));
  // Only the last 10 files, which were left out of the list, remain.
  EXPECT_EQ(sim_->filePaths(), std::vector<std::string>(files.begin() + 2000, files.end()));

  // The log keeps what the client sent, not what the simulator's parser was given.
  const nlohmann::json log = sim_->requests();
  // The request log keeps the raw body and headers; the body must equal the one sent and carry
  // exactly one form Content-Type.
  const auto submission = std::find_if(log.begin(), log.end(), [](const nlohmann::json& r) {
    return r["path"] == "/api/filemanager";
  });
  ASSERT_NE(submission, log.end());
  EXPECT_EQ((*submission)["body"], body);
  std::vector<std::string> contentTypes;
  for (const auto& h : (*submission)["headers"]) {
    if (h[0] == "Content-Type") contentTypes.push_back(h[1]);
  }
  EXPECT_EQ(contentTypes, std::vector<std::string>{"application/x-www-form-urlencoded"});
}

TEST_F(SimTasks, SubmissionsTooCloseTogetherGetErrno31034) {
  // A 400 ms minimum interval refuses the second submission with 31034 and no taskid; after 450 ms
  // a delete goes through, so the interval covers submissions of any operation.
  start({"/a.txt", "/b.txt", "/c.txt"}, {"--min-interval-ms", "400", "--task-steps", "0"});
  EXPECT_EQ(rename("/a.txt", "a1.txt")["errno"], 0);
  const nlohmann::json refused = rename("/b.txt", "b1.txt");
  EXPECT_EQ(refused["errno"], 31034);
  EXPECT_EQ(lastSubmitText_.find("taskid"), std::string::npos);
  sim_->advanceClock(450);
  EXPECT_EQ(submit("delete", R"(["/c.txt"])")["errno"], 0);
}

TEST_F(SimTasks, AFailedItemDoesNotStopTheOthersAndIsNamedInTheAnswer) {
  // --shared marks this file, so renaming it fails with -22.
  start({"/d/a.txt", "/d/b.txt", "/d/taken.txt", "/d/c.txt", "/s/shared.txt"},
        {"--shared", "/s/shared.txt"});
  const nlohmann::json list =
      nlohmann::json::array({{{"path", "/d/a.txt"}, {"newname", "a1.txt"}},
                             {{"path", "/d/b.txt"}, {"newname", "taken.txt"}},
                             {{"path", "/d/c.txt"}, {"newname", "c*.txt"}},
                             {{"path", "/d/gone.txt"}, {"newname", "x.txt"}},
                             {{"path", "/s/shared.txt"}, {"newname", "y.txt"}}});
  const auto id = submit("rename", list.dump())["taskid"].get<std::uint64_t>();
  nlohmann::json last;
  EXPECT_EQ(runToEnd(id, &last).back(), "failed");
  // task_errno is the code of the first failed item; list names only the failed items with from,
  // to and error_code, while a1.txt is renamed.
  EXPECT_EQ(last["task_errno"], -8);  // the first failure
  EXPECT_EQ(last["total"], 5);
  const nlohmann::json expected =
      nlohmann::json::array({{{"from", "/d/b.txt"}, {"to", "/d/taken.txt"}, {"error_code", -8}},
                             {{"from", "/d/c.txt"}, {"to", "/d/c*.txt"}, {"error_code", -7}},
                             {{"from", "/d/gone.txt"}, {"to", "/d/x.txt"}, {"error_code", -9}},
                             {{"from", "/s/shared.txt"}, {"to", "/s/y.txt"}, {"error_code", -22}}});
  EXPECT_EQ(last["list"], expected);
  EXPECT_EQ(sim_->filePaths(), (std::vector<std::string>{"/d/a1.txt", "/d/b.txt", "/d/c.txt",
                                                         "/d/taken.txt", "/s/shared.txt"}));

  const auto del =
      submit("delete", R"(["/d/a1.txt","/d/none.txt"])")["taskid"].get<std::uint64_t>();
  EXPECT_EQ(runToEnd(del, &last).back(), "failed");
  // Failed delete items have an empty "to".
  EXPECT_EQ(last["list"],
            nlohmann::json::parse(R"([{"from":"/d/none.txt","to":"","error_code":-9}])"));
  EXPECT_EQ(sim_->filePaths(),
            (std::vector<std::string>{"/d/b.txt", "/d/c.txt", "/d/taken.txt", "/s/shared.txt"}));
}

TEST_F(SimTasks, RefusalsOfTheServiceByOption) {
  std::vector<std::string> many;
  for (int i = 0; i < 101; ++i) many.push_back("/m/" + std::to_string(i));
  // With --verify-deletes a delete gets 132; with --busy-while-running a second submission gets
  // 111 until the first task ends; over 100 items gives 3.
  start({"/a.txt", "/b.txt"}, {"--verify-deletes", "--busy-while-running"});
  EXPECT_EQ(submit("delete", nlohmann::json(many).dump())["errno"], 3);  // over 100 files
  EXPECT_EQ(submit("delete", R"(["/a.txt"])")["errno"], 132);
  const auto id = rename("/a.txt", "a1.txt")["taskid"].get<std::uint64_t>();
  EXPECT_EQ(rename("/b.txt", "b1.txt")["errno"], 111);  // the first has not ended
  runToEnd(id);
  EXPECT_EQ(rename("/b.txt", "b1.txt")["errno"], 0);
  EXPECT_EQ(lastSubmitText_.find("taskid") != std::string::npos, true);
}

// The account's API requests come a burst at once, then at the refill rate; beyond that 31034.
// /__state counts the refusals of both kinds; a reset forgets them and fills the bucket.
TEST_F(SimTasks, TheRateLimitRefusesBeyondItsBucketAndStateCountsRefusals) {
  // A bucket of 3 with 1 token a second: the first rename, the rename refused with 111 and the
  // first query use the three tokens, so the second query is refused.
  start({"/a.txt", "/b.txt"}, {"--rate-limit", "3:1", "--busy-while-running", "--task-steps", "1"});
  const auto id = rename("/a.txt", "a1.txt")["taskid"].get<std::uint64_t>();
  EXPECT_EQ(rename("/b.txt", "b1.txt")["errno"], 111);
  EXPECT_EQ(query(id)["errno"], 0);
  EXPECT_EQ(query(id)["errno"], 31034);  // the fourth request at once
  EXPECT_EQ(sim_->filePaths(), (std::vector<std::string>{"/a.txt", "/b.txt"}));
  // 1100 ms returns one token, so one query passes and the next one is refused again.
  sim_->advanceClock(1100);  // one token back at 1 a second
  EXPECT_EQ(query(id)["errno"], 0);
  EXPECT_EQ(query(id)["errno"], 31034);
  EXPECT_EQ(sim_->state()["refusals"], nlohmann::json::parse(R"({"31034":2,"111":1})"));
  // Keeping sessions means the same cookie and token still work after the reset.
  sim_->reset(/*keepSessions=*/true);
  EXPECT_EQ(sim_->state()["refusals"], nlohmann::json::parse(R"({"31034":0,"111":0})"));
  EXPECT_EQ(rename("/b.txt", "b1.txt")["errno"], 0);
}

TEST_F(SimTasks, AnExpiredPageTokenIsRefusedUntilTheHomePageGivesANewOne) {
  // The token allows two requests; the accepted rename and the query use them, so the third
  // request gets 112.
  start({"/a.txt"}, {"--token-expires-after", "2"});
  EXPECT_EQ(rename("/a.txt", "b.txt")["errno"], 0);
  const nlohmann::json second = query(1);  // any request with the token counts
  EXPECT_EQ(rename("/a.txt", "c.txt")["errno"], 112);
  const SimResponse home = sim_->get("/disk/home", session_.cookie);
  const std::string marker = "initPrefetch('";
  // The new token is the 32 characters after "initPrefetch('" on the home page, and the old one is
  // replaced with it.
  const size_t at = home.body.find(marker) + marker.size();
  const std::string token = home.body.substr(at, 32);
  EXPECT_NE(token, session_.bdstoken);
  session_.bdstoken = token;
  EXPECT_EQ(rename("/a.txt", "c.txt")["errno"], 0);
}

TEST_F(SimTasks, WithFailedAfterEndAnEndedTaskAnswersFailedAfterItsEnd) {
  // The task answers success first and failed on later queries, while the rename it made stays in
  // place.
  start({"/a.txt"}, {"--failed-after-end", "--task-steps", "0"});
  const auto id = rename("/a.txt", "b.txt")["taskid"].get<std::uint64_t>();
  EXPECT_EQ(query(id)["status"], "success");
  EXPECT_EQ(query(id)["status"], "failed");
  EXPECT_EQ(sim_->filePaths(), std::vector<std::string>{"/b.txt"});
}

TEST_F(SimTasks, ATaskOfManyFilesTakesLonger) {
  std::vector<std::string> files;
  nlohmann::json list = nlohmann::json::array();
  // Builds 21 files: the first is renamed alone, and the other 20 form one group rename.
  for (int i = 0; i < 21; ++i) {
    files.push_back("/f/" + std::to_string(i));
    list.push_back({{"path", files.back()}, {"newname", std::to_string(i) + "x"}});
  }
  start(files, {"--task-steps", "0", "--task-step-ms", "100"});
  const auto single = rename("/f/0", "0y")["taskid"].get<std::uint64_t>();
  const auto group = submit("rename", nlohmann::json(list.begin() + 1, list.end()).dump())["taskid"]
                         .get<std::uint64_t>();
  // At 100 ms a step, the single task ends within 250 ms; the 20-file task takes 195 ms a stage,
  // or 390 ms in all, so it ends only after the second advance, at 550 ms.
  sim_->advanceClock(250);
  EXPECT_EQ(query(single)["status"], "success");
  EXPECT_NE(query(group)["status"], "success");  // 20 files: each stage lasts 195 ms
  sim_->advanceClock(300);
  EXPECT_EQ(query(group)["status"], "success");
}

TEST_F(SimTasks, EachAccountHasFilesOfItsOwn) {
  // --account adds bob with the same paths but different fs_ids; state() and filePaths() without
  // an account show the default account.
  start({"/s/KW.txt"}, {"--account", "bob:pw"});
  const SimSession bob = sim_->login("bob", "pw");
  const auto demoIds = sim_->state()["files"][0]["fs_id"];
  const SimResponse bobsState = sim_->get("/__state?account=bob");
  const auto bobIds = nlohmann::json::parse(bobsState.body)["files"][0]["fs_id"];
  EXPECT_NE(demoIds, bobIds);
  session_ = bob;
  const auto id = rename("/s/KW.txt", "bob.txt")["taskid"].get<std::uint64_t>();
  EXPECT_EQ(runToEnd(id).back(), "success");
  EXPECT_EQ(sim_->filePaths(), (std::vector<std::string>{"/s/KW.txt"}));  // demo's are untouched
  EXPECT_EQ(nlohmann::json::parse(sim_->get("/__state?account=bob").body)["files"][0]["path"],
            "/s/bob.txt");
  // Another account's task is not known to demo.
  session_ = sim_->login();
  EXPECT_NE(query(id)["errno"], 0);
}

// Moves and copies, each as one item of its own task; the account after each, and the item's
// error where it fails.
TEST_F(SimTasks, MoveAndCopyPlaceEntriesAndRefuseWhatTheServiceRefuses) {
  // One move or copy item and what the account holds afterwards; errorCode is the item's
  // error_code in the failed answer.
  struct Case {
    const char* opera;
    const char* path;
    const char* dest;
    const char* newName;
    int errorCode;                // 0: carried out
    std::vector<std::string> at;  // files after it
  };
  // Covers rename on move, folder move and copy, case-insensitive conflicts (b.TXT against B.txt,
  // Z.txt against z.txt), a missing source or destination, moving a folder into its own subfolder,
  // and copying a folder onto itself.
  const std::vector<Case> cases = {
      {"move", "/a/x.txt", "/b", "y.txt", 0, {"/a/z.txt", "/b/B.txt", "/b/y.txt"}},
      {"move", "/a", "/b", "a", 0, {"/b/B.txt", "/b/a/x.txt", "/b/a/z.txt"}},
      {"copy",
       "/a",
       "/b",
       "a2",
       0,
       {"/a/x.txt", "/a/z.txt", "/b/B.txt", "/b/a2/x.txt", "/b/a2/z.txt"}},
      {"move", "/a/x.txt", "/b", "b.TXT", -8, {"/a/x.txt", "/a/z.txt", "/b/B.txt"}},
      {"copy", "/a/x.txt", "/a", "Z.txt", -8, {"/a/x.txt", "/a/z.txt", "/b/B.txt"}},
      {"move", "/a/none.txt", "/b", "n.txt", -9, {"/a/x.txt", "/a/z.txt", "/b/B.txt"}},
      {"move", "/a/x.txt", "/nowhere", "x.txt", -9, {"/a/x.txt", "/a/z.txt", "/b/B.txt"}},
      {"move", "/a", "/a/sub", "a", -7, {"/a/sub/.keep", "/a/x.txt", "/a/z.txt", "/b/B.txt"}},
      {"copy", "/a", "/a", "a", -7, {"/a/x.txt", "/a/z.txt", "/b/B.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.opera) + " " + c.path + " -> " + c.dest + " : " + c.newName);
    std::vector<std::string> files = {"/a/x.txt", "/a/z.txt", "/b/B.txt"};
    // "/a/sub" must exist for that case, so its failure is -7 for nesting rather than -9 for a
    // missing destination.
    if (std::string(c.dest) == "/a/sub") files.push_back("/a/sub/.keep");
    // Each case restarts the simulator, so the cases do not affect one another.
    start(files);
    const nlohmann::json before = sim_->state();
    const nlohmann::json accepted =
        submit(c.opera,
               nlohmann::json::array({{{"path", c.path}, {"dest", c.dest}, {"newname", c.newName}}})
                   .dump());
    ASSERT_EQ(accepted["errno"], 0);
    nlohmann::json last;
    runToEnd(accepted["taskid"].get<std::uint64_t>(), &last);
    EXPECT_EQ(sim_->filePaths(), c.at);
    if (c.errorCode == 0) {
      EXPECT_EQ(last["status"], "success");
    } else {
      ASSERT_EQ(last["status"], "failed");
      EXPECT_EQ(last["list"][0]["error_code"], c.errorCode);
    }
    // A move keeps the ids; a copy adds entries with new ones.
    const auto ids = [](const nlohmann::json& state) {
      std::set<std::uint64_t> all;
      for (const auto& f : state["files"]) all.insert(f["fs_id"].get<std::uint64_t>());
      return all;
    };
    // Only moves must keep the set of fs_ids unchanged; copies add new ids.
    if (std::string(c.opera) == "move") {
      EXPECT_EQ(ids(sim_->state()), ids(before));
    }
  }
}

TEST_F(SimTasks, ACopyHasTheSameContentUnderANewId) {
  // "/b/" gives an empty folder rather than a file, so after the copy the files list holds only
  // x.txt and its copy.
  start({"/a/x.txt", "/b/"});
  const nlohmann::json accepted =
      submit("copy", R"([{"path":"/a/x.txt","dest":"/b","newname":"x.txt"}])");
  runToEnd(accepted["taskid"].get<std::uint64_t>());
  const nlohmann::json files = sim_->state()["files"];
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0]["md5"], files[1]["md5"]);
  EXPECT_EQ(files[0]["size"], files[1]["size"]);
  EXPECT_NE(files[0]["fs_id"], files[1]["fs_id"]);
}

TEST_F(SimTasks, AMoveListWithoutAnAbsoluteDestOrWithAnotherOndupIsRefused) {
  start({"/a/x.txt", "/b/"});
  // A move item without dest, or with a dest that is not absolute, is refused with 2.
  EXPECT_EQ(submit("move", R"([{"path":"/a/x.txt","newname":"x.txt"}])")["errno"], 2);
  EXPECT_EQ(submit("move", R"([{"path":"/a/x.txt","dest":"b","newname":"x.txt"}])")["errno"], 2);
  // An ondup value other than the default is refused with 2, and nothing is copied.
  const SimResponse r = sim_->post(
      "/api/filemanager?opera=copy&async=2" + session_.apiQuery(),
      "filelist=" + encodeForm(R"([{"path":"/a/x.txt","dest":"/b","newname":"x.txt"}])") +
          "&ondup=newcopy",
      session_.cookie);
  EXPECT_EQ(nlohmann::json::parse(r.body)["errno"], 2);
  EXPECT_EQ(sim_->filePaths(), std::vector<std::string>{"/a/x.txt"});
}

TEST_F(SimTasks, CreateMakesAFolderWithTheFoldersAboveIt) {
  start({"/a/x.txt"});
  // Posts a folder creation with isdir=1 and an empty block list; the query defaults to a=commit,
  // and any other action gets 2.
  const auto create = [&](const std::string& path, const std::string& query = "a=commit") {
    const SimResponse r =
        sim_->post("/api/create?" + query + session_.apiQuery(),
                   "path=" + encodeForm(path) + "&isdir=1&block_list=%5B%5D", session_.cookie);
    return nlohmann::json::parse(r.body);
  };
  const nlohmann::json made = create("/整理/txt");
  EXPECT_EQ(made["errno"], 0);
  EXPECT_EQ(made["path"], "/整理/txt");
  std::vector<std::string> folders;
  const nlohmann::json state = sim_->state();
  for (const auto& f : state["folders"]) folders.push_back(f["path"]);
  // Creating "/整理/txt" also creates the missing "/整理" above it.
  EXPECT_EQ(folders, (std::vector<std::string>{"/a", "/整理", "/整理/txt"}));
  EXPECT_EQ(create("/整理/txt")["errno"], 0);  // already there
  // A file at the path, or at a folder above it, gives -8; a relative path gives -7.
  EXPECT_EQ(create("/a/x.txt")["errno"], -8);  // a file holds the path
  EXPECT_EQ(create("/a/x.txt/in")["errno"], -8);
  EXPECT_EQ(create("relative")["errno"], -7);
  EXPECT_EQ(create("/b", "a=other")["errno"], 2);
}

}  // namespace
}  // namespace netdisk::testing
