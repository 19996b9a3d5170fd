#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "page_process.h"
#include "support/sim_process.h"

// The page's program ends as the command line does: Ctrl-C during a batch lets the task already
// sent end, records it, and sends nothing more.
namespace netdisk::page {
namespace {

nlohmann::json stateOf(PageProcess& page, const std::string& session) {
  auto answer = page.client().Get("/api/state", {{"Cookie", session}});
  return answer ? nlohmann::json::parse(answer->body) : nlohmann::json();
}

// Waits (a few seconds at most) until `holds(state)`.
template <typename Holds>
bool waitFor(PageProcess& page, const std::string& session, Holds holds) {
  for (int i = 0; i < 500; ++i) {
    if (holds(stateOf(page, session))) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

std::size_t renamed(const testing::SimProcess& sim) {
  std::size_t count = 0;
  const nlohmann::json state = sim.state();
  for (const auto& file : state["files"])
    count += file["name"].get<std::string>().find("报告") != std::string::npos;
  return count;
}

TEST(PageEndingTest, CtrlCDuringABatchStopsAfterTheTaskSentAndRecordsIt) {
  testing::SimProcess sim({"--files", "40", "--task-step-ms", "150"});
  const std::string dir = std::string(::testing::TempDir()) + "/page_ending";
  std::filesystem::remove_all(dir);
  PageProcess page(sim.baseUrl(), dir);
  const std::string session = page.session();
  const std::string csrf = page.csrf(session);
  const auto idle = [](const nlohmann::json& state) { return !state["busy"].get<bool>(); };
  ASSERT_EQ(page.post("/api/login", session, csrf,
                      nlohmann::json{{"cookies", "Cookie: " + sim.loginCookie()}}.dump())
                ->status,
            200);
  ASSERT_TRUE(waitFor(page, session, idle));
  ASSERT_EQ(page.post("/api/search", session, csrf, R"({"keyword":"文档"})")->status, 200);
  ASSERT_TRUE(waitFor(page, session, idle));
  ASSERT_EQ(page.post("/api/run", session, csrf,
                      R"({"function":"replace","keyword":"文档","replacement":"报告","perTask":5})")
                ->status,
            200);
  // The confirmation waits for the page, as the window's does.
  nlohmann::json question;
  ASSERT_TRUE(waitFor(page, session, [&](const nlohmann::json& state) {
    question = state["question"];
    return question.is_object();
  }));
  EXPECT_NE(question["message"].get<std::string>().find("40"), std::string::npos);
  ASSERT_EQ(page.post("/api/answer", session, csrf,
                      nlohmann::json{{"id", question["id"]}, {"yes", true}}.dump())
                ->status,
            200);
  for (int i = 0; i < 500 && renamed(sim) == 0; ++i) std::this_thread::sleep_for(10ms);
  page.interrupt();
  ASSERT_EQ(page.waitForExit(30s), 0);

  // Whole tasks only: the one sent when Ctrl-C came was followed to its end.
  const std::size_t done = renamed(sim);
  EXPECT_GT(done, 0u);
  EXPECT_LT(done, 40u);
  EXPECT_EQ(done % 5, 0u);
  // Recorded: interrupted, every row sent settled, to be resumed.
  const std::string history = dir + "/history.txt";
  const int code = std::system(("XDG_STATE_HOME='" + dir +
                                "/state' '" NETDISK_CLI_PATH "' history --json > '" + history + "'")
                                   .c_str());
  ASSERT_EQ(code, 0);
  std::ifstream lines(history);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  const nlohmann::json run = nlohmann::json::parse(line);
  EXPECT_EQ(run["state"], "interrupted");
  EXPECT_EQ(run["success"].get<std::size_t>(), done);
  EXPECT_EQ(run["unknown"].get<std::size_t>(), 0u);
}

}  // namespace
}  // namespace netdisk::page
