// The batch commands end to end against netdisk-sim: what the rows say is checked against the
// account's state afterwards.
#include <gtest/gtest.h>

#include "batch/delete_command.h"
#include "batch/rename_batch.h"
#include "sim_batch.h"

namespace netdisk {
namespace {

using testing::SimBatch;
using Rows = std::vector<std::array<std::string, 3>>;

std::string percentDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The filelist of a file-manager body, parsed as JSON (discarded when it is not JSON).
nlohmann::json fileList(const std::string& body) {
  return nlohmann::json::parse(percentDecode(body.substr(body.find('=') + 1)), nullptr, false);
}

void setUtf8(SimBatch& b, Field field, const std::string& utf8) {
  b.view.setText(field, codepage::utf8ToGbk(utf8));
}

TEST(RenameAgainstSim, ReplaceIgnoresAsciiCase) {
  SimBatch b({"/d/xABCyabc.txt", "/d/abc.txt", "/d/other.txt", "/d/文件abc.txt"});
  b.search("abc");
  setUtf8(b, Field::Replacement, "Z");
  renameCommand(b.ctx, RenameMode::Replace);
  std::set<std::string> names;
  for (const auto& row : b.rows()) {
    EXPECT_EQ(row[2], "成功") << row[1];
    names.insert(row[0]);
  }
  EXPECT_EQ(names, (std::set<std::string>{"xZyZ.txt", "Z.txt", "文件Z.txt"}));
  EXPECT_EQ(b.view.text(Field::SuccessCount), "3");
  b.expectStateMatchesRenameRows();
  EXPECT_EQ(b.bodiesTo("/api/filemanager").size(), 3u);
}

TEST(RenameAgainstSim, AffixKeepsADotTailBehindTheSuffix) {
  SimBatch b({"/t/kreport.txt", "/t/kphoto.jpeg", "/t/ka.tar.gz", "/t/kx.txt.TXT", "/t/k.b",
              "/t/kREADME", "/t/k报告.txt"});
  b.search("k");
  setUtf8(b, Field::Prefix, "A");
  setUtf8(b, Field::Suffix, "B");
  renameCommand(b.ctx, RenameMode::Affix);
  std::map<std::string, std::string> newNameOf;
  for (const auto& [name, path, status] : b.rows()) {
    EXPECT_EQ(status, "成功") << path;
    newNameOf[path] = name;
  }
  EXPECT_EQ(newNameOf, (std::map<std::string, std::string>{{"/t/kreport.txt", "AkreportB.txt"},
                                                           {"/t/kphoto.jpeg", "Akphoto.jpegB"},
                                                           {"/t/ka.tar.gz", "Aka.taBr.gz"},
                                                           {"/t/kx.txt.TXT", "AkxB.TXT"},
                                                           {"/t/k.b", "ABk.b"},
                                                           {"/t/kREADME", "AkREADMEB"},
                                                           {"/t/k报告.txt", "Ak报告B.txt"}}));
  b.expectStateMatchesRenameRows();
}

struct InsertCase {
  const char* label;
  int position;
  const char* exclusion;
  std::map<std::string, std::string> expected;  // path -> new name
};

TEST(RenameAgainstSim, InsertBeforeAndAfterWithAndWithoutExclusion) {
  const InsertCase cases[] = {
      {"before, excluding tmp",
       0,
       "tmp",
       {{"/i/ab_x_ab.txt", "-ab_x_-ab.txt"},
        {"/i/AB1.txt", "-ab1.txt"},
        {"/i/ab_tmp.txt", "ab_tmp.txt"}}},
      {"after, no exclusion",
       1,
       "",
       {{"/i/ab_x_ab.txt", "ab-_x_ab-.txt"},
        {"/i/AB1.txt", "ab-1.txt"},
        {"/i/ab_tmp.txt", "ab-_tmp.txt"}}},
      {"after, exclusion in capitals",
       1,
       "TMP",
       {{"/i/ab_x_ab.txt", "ab-_x_ab-.txt"},
        {"/i/AB1.txt", "ab-1.txt"},
        {"/i/ab_tmp.txt", "ab-_tmp.txt"}}},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.label);
    SimBatch b({"/i/ab_x_ab.txt", "/i/AB1.txt", "/i/ab_tmp.txt", "/i/zz.txt"});
    b.search("ab");
    setUtf8(b, Field::InsertText, "-");
    setUtf8(b, Field::Exclusion, c.exclusion);
    b.view.setInsertPosition(c.position);
    renameCommand(b.ctx, RenameMode::Insert);
    std::map<std::string, std::string> newNameOf;
    for (const auto& [name, path, status] : b.rows()) {
      EXPECT_EQ(status, "成功") << path;
      newNameOf[path] = name;
    }
    EXPECT_EQ(newNameOf, c.expected);
    b.expectStateMatchesRenameRows();
    const size_t excluded = std::string(c.exclusion) == "tmp" ? 1 : 0;
    EXPECT_EQ(b.bodiesTo("/api/filemanager").size(), 3 - excluded);
    EXPECT_EQ(b.shell.pauses.size(), 3 - excluded);
  }
}

TEST(RenameAgainstSim, RowsTheServiceRefusesFailAndChangeNothing) {
  // A taken name, a forbidden character, an empty name, a quote: each row fails on its own.
  SimBatch b({"/r/a1.txt", "/r/b1.txt", "/r/a2.txt", "/r/a3.txt", "/r/a4.txt", "/r/a5.txt"});
  b.list({"/r/a1.txt", "/r/a2.txt", "/r/a3.txt", "/r/a4.txt", "/r/a5.txt"});
  std::vector<std::string> replacements;
  int row = 0;
  // The replacement box is read anew for each row: change it in the pause after each row.
  const std::vector<std::pair<std::string, std::string>> edits = {{"a1.txt", "b1.txt"},
                                                                  {"a2.txt", "a:2.txt"},
                                                                  {"a3.txt", ""},
                                                                  {"a4", "say\"hi\""},
                                                                  {"a5", "fine"}};
  auto apply = [&] {
    setUtf8(b, Field::Keyword, edits[row].first);
    setUtf8(b, Field::Replacement, edits[row].second);
  };
  apply();
  b.shell.onPause = [&](int) {
    if (++row < static_cast<int>(edits.size())) apply();
  };
  renameCommand(b.ctx, RenameMode::Replace);
  const Rows rows = b.rows();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (std::array<std::string, 3>{"b1.txt", "/r/a1.txt", "失败"}));
  EXPECT_EQ(rows[1], (std::array<std::string, 3>{"a:2.txt", "/r/a2.txt", "失败"}));
  EXPECT_EQ(rows[2], (std::array<std::string, 3>{"", "/r/a3.txt", "失败"}));
  EXPECT_EQ(rows[3], (std::array<std::string, 3>{"say\"hi\".txt", "/r/a4.txt", "失败"}));
  EXPECT_EQ(rows[4], (std::array<std::string, 3>{"fine.txt", "/r/a5.txt", "成功"}));
  b.expectStateMatchesRenameRows();

  // The quote travelled escaped: the request is one valid file list naming only its file.
  const std::vector<std::string> bodies = b.bodiesTo("/api/filemanager");
  ASSERT_EQ(bodies.size(), 5u);
  const nlohmann::json quoted = fileList(bodies[3]);
  ASSERT_FALSE(quoted.is_discarded()) << bodies[3];
  ASSERT_EQ(quoted.size(), 1u);
  EXPECT_EQ(quoted[0]["path"], "/r/a4.txt");
  EXPECT_EQ(quoted[0]["newname"], "say\"hi\".txt");
}

TEST(RenameAgainstSim, AnEmojiNameFailsWithoutTouchingAnyFile) {
  // GBK cannot hold the emoji: the listed name loses it while the path shows "?"; sending the
  // row could name another file, so it is never sent.
  SimBatch b({"/e/pic😀.jpg", "/e/pic.jpg", "/e/pic?.jpg"});
  b.search("pic");
  setUtf8(b, Field::Replacement, "img");
  renameCommand(b.ctx, RenameMode::Replace);
  // Newest first, as the data lists them. The emoji row shows the name without the emoji and
  // the path with "?" (as the real "pic?.jpg" row does); both fail unsent.
  EXPECT_EQ(b.rows(), (Rows{{"img.jpg", "/e/pic?.jpg", "失败"},
                            {"img.jpg", "/e/pic.jpg", "成功"},
                            {"img?.jpg", "/e/pic?.jpg", "失败"}}));
  EXPECT_EQ(b.files(), (std::set<std::string>{"/e/pic😀.jpg", "/e/img.jpg", "/e/pic?.jpg"}));
  const std::vector<std::string> bodies = b.bodiesTo("/api/filemanager");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(fileList(bodies[0])[0]["path"], "/e/pic.jpg");
}

TEST(PollingAgainstSim, FollowsPendingAndRunningToSuccess) {
  SimBatch b({"/p/a.txt"}, {"--task-steps", "3"});
  b.list({"/p/a.txt"});
  setUtf8(b, Field::Prefix, "x");
  renameCommand(b.ctx, RenameMode::Affix);
  EXPECT_EQ(b.rows()[0][2], "成功");
  EXPECT_EQ(b.bodiesTo("/share/taskquery").size(), 7u);  // 3 pending, 3 running, then success
  b.expectStateMatchesRenameRows();
}

TEST(PollingAgainstSim, ATaskThatNeverEndsFailsAtTheBound) {
  SimBatch b({"/p/a.txt", "/p/b.txt"}, {"--task-never-ends"});
  b.list({"/p/a.txt", "/p/b.txt"});
  setUtf8(b, Field::Prefix, "x");
  BatchOptions options;
  options.settings.renamePollBound = std::chrono::milliseconds(300);
  renameCommand(b.ctx, RenameMode::Affix, options);
  EXPECT_EQ(b.rows()[0][2], "失败");
  EXPECT_EQ(b.rows()[1][2], "失败");
  EXPECT_EQ(b.files(), (std::set<std::string>{"/p/a.txt", "/p/b.txt"}));
  EXPECT_EQ(b.view.text(Field::Status), batch_text::renameFinished());
}

TEST(DeleteAgainstSim, DeletesThreeFilesInOneTask) {
  SimBatch b({"/x/a.txt", "/x/b.txt", "/y/c.txt", "/y/keep.doc"});
  b.search(".txt");
  b.shell.confirmAnswers = {true};
  BatchOptions options;
  options.settings.deleteQueryPauseMs = 0;
  deleteCommand(b.ctx, options);
  EXPECT_EQ(b.files(), (std::set<std::string>{"/y/keep.doc"}));
  for (const auto& row : b.rows()) EXPECT_EQ(row[2], "成功") << row[1];
  const std::vector<std::string> bodies = b.bodiesTo("/api/filemanager");
  ASSERT_EQ(bodies.size(), 1u);
  const nlohmann::json list = fileList(bodies[0]);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(codepage::gbkToUtf8(b.view.text(Field::Status)), "删除结束：成功 3，失败 0");
}

// Deletes `path` (ASCII) through a session of its own, as another client of the account would.
void deleteBehindTheClientsBack(SimBatch& b, const std::string& path) {
  const testing::SimSession session = b.sim.login();
  std::string body = "filelist=%5B%22";
  for (char c : path) body += c == '/' ? std::string("%2F") : std::string(1, c);
  body += "%22%5D";
  const nlohmann::json submitted = nlohmann::json::parse(
      b.sim.post("/api/filemanager?opera=delete&async=2" + session.apiQuery(), body, session.cookie)
          .body);
  const std::string query =
      "/share/taskquery?taskid=" + submitted["taskid"].dump() + session.apiQuery();
  for (int i = 0; i < 5; ++i) {
    if (b.sim.post(query, body, session.cookie).body.find("success") != std::string::npos) return;
  }
  FAIL() << "the sim did not delete " << path;
}

TEST(DeleteAgainstSim, AnUncertainTaskMarksEachRowFromTheAccountsState) {
  const struct {
    const char* label;
    std::vector<std::string> simArgs;
    bool removeAfterSearch;      // gone.txt is deleted between the search and the delete
    const char* taskAnswerPart;  // what the task's last answer says
    std::set<std::string> left;
    std::vector<std::string> statuses;  // rows a.txt, b.txt, gone.txt as listed
  } cases[] = {
      {"a path removed after the search fails the task; the others are deleted",
       {},
       true,
       R"("status":"failed")",
       {"/x/keep.doc"},
       {"成功", "成功", "成功"}},
      {"a task that never ends: every file is still there",
       {"--task-never-ends"},
       false,
       R"("status":"running")",
       {"/x/a.txt", "/x/b.txt", "/x/gone.txt", "/x/keep.doc"},
       {"失败", "失败", "失败"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SimBatch b({"/x/a.txt", "/x/b.txt", "/x/gone.txt", "/x/keep.doc"}, c.simArgs);
    b.search(".txt");
    ASSERT_EQ(b.rows().size(), 3u);
    if (c.removeAfterSearch) deleteBehindTheClientsBack(b, "/x/gone.txt");
    const size_t before = b.sim.requests().size();

    b.shell.confirmAnswers = {true};
    BatchOptions options;
    options.settings.deleteQueryPauseMs = 0;
    options.settings.deletePollBound = std::chrono::milliseconds(200);
    std::vector<std::string> answers;
    options.onRow = [&](const RowOutcome& row) { answers.push_back(row.answer); };
    deleteCommand(b.ctx, options);

    ASSERT_EQ(answers.size(), 3u);
    EXPECT_NE(answers[0].find(c.taskAnswerPart), std::string::npos) << answers[0];
    std::set<std::string> left = b.files();
    EXPECT_EQ(left, c.left);
    std::map<std::string, std::string> statusOf;
    for (const auto& [name, path, status] : b.rows()) statusOf[path] = status;
    EXPECT_EQ(statusOf, (std::map<std::string, std::string>{{"/x/a.txt", c.statuses[0]},
                                                            {"/x/b.txt", c.statuses[1]},
                                                            {"/x/gone.txt", c.statuses[2]}}));
    // One delete task, and one search page to learn what it left.
    const nlohmann::json requests = b.sim.requests();
    int deletes = 0, searches = 0;
    for (size_t i = before; i < requests.size(); ++i) {
      deletes += requests[i]["path"] == "/api/filemanager";
      searches += requests[i]["path"] == "/api/search";
    }
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(searches, 1);
  }
}

TEST(DeleteAgainstSim, FourHundredFilesGoInOneTask) {
  std::vector<std::string> paths = {"/keep.doc"};
  for (int i = 0; i < 400; ++i) {
    char path[64];
    std::snprintf(path, sizeof path, "/大文件夹/文件_%04d.txt", i);
    paths.push_back(path);
  }
  SimBatch b(paths);
  // The delete body is about 32 KB.
  if (b.sim.post("/api/filemanager?opera=delete", "filelist=" + std::string(9000, 'A')).status ==
      413)
    GTEST_SKIP() << "this netdisk-sim refuses form bodies over 8 KB";
  b.search("文件_");
  ASSERT_EQ(b.rows().size(), 400u);
  b.shell.confirmAnswers = {true};
  BatchOptions options;
  options.settings.deleteQueryPauseMs = 0;
  deleteCommand(b.ctx, options);
  EXPECT_EQ(b.files(), (std::set<std::string>{"/keep.doc"}));
  for (const auto& row : b.rows()) EXPECT_EQ(row[2], "成功") << row[1];
  const std::vector<std::string> bodies = b.bodiesTo("/api/filemanager");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(fileList(bodies[0]).size(), 400u);
}

TEST(DeleteAgainstSim, DeclinedOrEmptySendsNothing) {
  SimBatch b({"/x/a.txt"});
  b.list({"/x/a.txt"});
  b.shell.confirmAnswers = {false};
  deleteCommand(b.ctx);
  b.state.foundNames.clear();
  b.state.foundPaths.clear();
  deleteCommand(b.ctx);
  EXPECT_EQ(b.shell.confirmations.size(), 1u);
  EXPECT_TRUE(b.sim.requests().empty());
  EXPECT_EQ(b.files(), (std::set<std::string>{"/x/a.txt"}));
}

}  // namespace
}  // namespace netdisk
