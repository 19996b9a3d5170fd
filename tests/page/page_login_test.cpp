#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "page_process.h"
#include "support/sim_process.h"

// 记住登录: a login kept only when asked, readable by its owner only, used at the next start, and
// forgotten on 退出登录.
namespace netdisk::page {
namespace {

nlohmann::json stateOf(PageProcess& page, const std::string& session) {
  auto answer = page.client().Get("/api/state", {{"Cookie", session}});
  return answer ? nlohmann::json::parse(answer->body) : nlohmann::json();
}

// The session's state once no command runs (a few seconds at most).
std::string settledSession(PageProcess& page, const std::string& session) {
  nlohmann::json state;
  for (int i = 0; i < 500; ++i) {
    state = stateOf(page, session);
    if (state.is_object() && !state["busy"].get<bool>()) break;
    std::this_thread::sleep_for(20ms);
  }
  return state["session"]["state"];
}

TEST(PageLoginTest, ARememberedLoginIsKeptForItsOwnerOnlyAndForgottenOnLogout) {
  testing::SimProcess sim;
  const std::string dir = std::string(::testing::TempDir()) + "/page_login";
  std::filesystem::remove_all(dir);
  const std::string kept = dir + "/state/netdisk-batch/login.txt";
  const std::string cookies = "Cookie: " + sim.loginCookie();
  {
    PageProcess page(sim.baseUrl(), dir);
    const std::string session = page.session();
    const std::string csrf = page.csrf(session);
    // Without 记住登录 nothing is kept.
    ASSERT_EQ(
        page.post("/api/login", session, csrf, nlohmann::json{{"cookies", cookies}}.dump())->status,
        200);
    EXPECT_EQ(settledSession(page, session), "active");
    EXPECT_FALSE(std::filesystem::exists(kept));
    ASSERT_EQ(page.post("/api/logout", session, csrf)->status, 200);
    EXPECT_EQ(settledSession(page, session), "none");
    ASSERT_EQ(page.post("/api/login", session, csrf,
                        nlohmann::json{{"cookies", cookies}, {"remember", true}}.dump())
                  ->status,
              200);
    EXPECT_EQ(settledSession(page, session), "active");
    struct stat info {};
    ASSERT_EQ(stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);
    page.interrupt();
    EXPECT_EQ(page.waitForExit(10s), 0);
  }
  {
    // The next start logs in with it by itself.
    PageProcess page(sim.baseUrl(), dir);
    const std::string session = page.session();
    EXPECT_EQ(settledSession(page, session), "active");
    ASSERT_EQ(page.post("/api/logout", session, page.csrf(session))->status, 200);
    EXPECT_FALSE(std::filesystem::exists(kept));
  }
  // An expired or foreign login says so, and the session stays none.
  PageProcess page(sim.baseUrl(), dir + "/other");
  const std::string session = page.session();
  ASSERT_EQ(page.post("/api/login", session, page.csrf(session),
                      R"({"cookies":"Cookie: BDUSS=nothing; STOKEN=nothing"})")
                ->status,
            200);
  EXPECT_EQ(settledSession(page, session), "none");
  EXPECT_NE(stateOf(page, session)["status"]["text"].get<std::string>().find("登录无效或已过期"),
            std::string::npos);
}

}  // namespace
}  // namespace netdisk::page
