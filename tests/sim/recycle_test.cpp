// The recycle bin: deleted entries wait there with their ids; a restore brings them back to
// their paths, as a task or at once, and says which could not come back.
#include <gtest/gtest.h>

#include <memory>

#include "support/sim_process.h"

namespace netdisk::testing {
namespace {

class SimRecycle : public ::testing::Test {
 protected:
  void start(std::vector<std::string> args = {}) {
    args.push_back("--quiet");
    sim_ = std::make_unique<SimProcess>(SimProcess::withFiles(
        {"/d/a.txt", "/d/sub/b.txt", "/d/sub/c.txt", "/e/x.txt", "/e/y.txt"}, args));
    s_ = sim_->login();
  }
  std::uint64_t idOf(const std::string& path) const {
    const nlohmann::json state = sim_->state();
    for (const char* kind : {"files", "folders"})
      for (const auto& entry : state[kind])
        if (entry["path"] == path) return entry["fs_id"];
    return 0;
  }
  nlohmann::json post(const std::string& target, const std::string& body) {
    return nlohmann::json::parse(sim_->post(target + s_.apiQuery(), body, s_.cookie).body);
  }
  // Queries a task until it has surely ended; gives its last answer.
  nlohmann::json finish(const nlohmann::json& submitted) {
    EXPECT_TRUE(submitted.contains("taskid")) << submitted.dump();
    nlohmann::json answer;
    for (int i = 0; i < 5; ++i)
      answer = post(
          "/share/taskquery?taskid=" + std::to_string(submitted["taskid"].get<std::uint64_t>()),
          "");
    return answer;
  }
  void remove(const std::string& listJson) {
    finish(post("/api/filemanager?opera=delete&async=2", "filelist=" + listJson));
  }
  nlohmann::json restore(const std::vector<std::uint64_t>& ids) {
    return post("/api/recycle/restore?async=1", "fidlist=" + nlohmann::json(ids).dump());
  }
  nlohmann::json listBin(int page = 1) {
    return nlohmann::json::parse(sim_->get("/api/recycle/list?order=time&desc=1&web=1&page=" +
                                               std::to_string(page) + "&num=100" + s_.apiQuery(),
                                           s_.cookie)
                                     .body);
  }

  std::unique_ptr<SimProcess> sim_;
  SimSession s_;
};

TEST_F(SimRecycle, ADeletedFolderWaitsInTheBinAndComesBackWholeWithItsIds) {
  start();
  const std::uint64_t sub = idOf("/d/sub"), b = idOf("/d/sub/b.txt"), a = idOf("/d/a.txt");
  remove(R"(["/d/sub"])");
  remove(R"(["/d/a.txt"])");
  EXPECT_EQ(sim_->filePaths(), (std::vector<std::string>{"/e/x.txt", "/e/y.txt"}));
  // Newest deletion first; only what was deleted, not what a folder held.
  const nlohmann::json bin = listBin();
  EXPECT_EQ(bin["errno"], 0);
  ASSERT_EQ(bin["list"].size(), 2u);
  EXPECT_EQ(bin["list"][0]["path"], "/d/a.txt");
  EXPECT_EQ(bin["list"][1]["path"], "/d/sub");
  EXPECT_EQ(bin["list"][1]["isdir"], 1);
  EXPECT_EQ(bin["list"][1]["fs_id"], sub);

  const nlohmann::json task = restore({sub, a});
  ASSERT_EQ(task["errno"], 0);
  EXPECT_EQ(finish(task)["status"], "success");
  EXPECT_EQ(sim_->filePaths(), (std::vector<std::string>{"/d/a.txt", "/d/sub/b.txt", "/d/sub/c.txt",
                                                         "/e/x.txt", "/e/y.txt"}));
  EXPECT_EQ(idOf("/d/sub/b.txt"), b);
  EXPECT_EQ(listBin()["list"].size(), 0u);
}

TEST_F(SimRecycle, AnEntryGoneFromTheBinOrWhosePathIsTakenFailsAlone) {
  for (const bool atOnce : {false, true}) {
    SCOPED_TRACE(atOnce ? "at once" : "as a task");
    start(atOnce ? std::vector<std::string>{"--restore-at-once"} : std::vector<std::string>{});
    const std::uint64_t a = idOf("/d/a.txt"), x = idOf("/e/x.txt"), c = idOf("/d/sub/c.txt");
    remove(R"(["/d/a.txt","/e/x.txt","/d/sub/c.txt"])");
    // Meanwhile the user gives another file the name x.txt, and restores c by hand.
    finish(post("/api/filemanager?opera=rename&async=2",
                "filelist=" +
                    nlohmann::json::array({{{"path", "/e/y.txt"}, {"newname", "x.txt"}}}).dump()));
    nlohmann::json answer = restore({c});
    if (!atOnce) finish(answer);
    answer = restore({a, x, c});
    std::map<std::uint64_t, int> failed;
    if (!atOnce) {
      answer = finish(answer);
      EXPECT_EQ(answer["status"], "failed");
      for (const auto& item : answer["list"]) failed[item["fs_id"]] = item["error_code"];
    } else {
      EXPECT_EQ(answer["errno"], 12);
      for (const auto& item : answer["info"]) failed[item["fs_id"]] = item["errno"];
    }
    EXPECT_EQ(failed, (std::map<std::uint64_t, int>{{x, -8}, {c, -9}}));
    EXPECT_EQ(idOf("/d/a.txt"), a);           // the others came back
    EXPECT_NE(idOf("/e/x.txt"), x);           // the file that took the name stays
    EXPECT_EQ(listBin()["list"].size(), 1u);  // x waits on
  }
}

}  // namespace
}  // namespace netdisk::testing
