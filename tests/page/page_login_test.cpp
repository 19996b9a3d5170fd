#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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

struct StreamEvent {
  std::uint64_t id = 0;
  std::string type;
  nlohmann::json data;
};

// The events the page's stream sends (after `lastId`, as a reconnecting browser asks), until one
// of type `until` has come or a few seconds passed.
std::vector<StreamEvent> streamEvents(PageProcess& page, const std::string& session,
                                      const std::string& until, const std::string& lastId = "") {
  httplib::Headers headers{{"Cookie", session}};
  if (!lastId.empty()) headers.emplace("Last-Event-ID", lastId);
  std::vector<StreamEvent> events;
  std::string text;
  httplib::Client client = page.client();
  client.set_read_timeout(5);
  client.Get("/api/events", headers, [&](const char* data, std::size_t size) {
    text.append(data, size);
    for (std::size_t end; (end = text.find("\n\n")) != std::string::npos; text.erase(0, end + 2)) {
      StreamEvent event;
      std::istringstream lines(text.substr(0, end));
      for (std::string line; std::getline(lines, line);) {
        if (line.rfind("id: ", 0) == 0) event.id = std::stoull(line.substr(4));
        if (line.rfind("event: ", 0) == 0) event.type = line.substr(7);
        if (line.rfind("data: ", 0) == 0) event.data = nlohmann::json::parse(line.substr(6));
      }
      if (!event.type.empty()) events.push_back(event);
      if (event.type == until) return false;
    }
    return true;
  });
  return events;
}

std::vector<std::string> typesOf(const std::vector<StreamEvent>& events) {
  std::vector<std::string> types;
  for (const StreamEvent& event : events) types.push_back(event.type);
  return types;
}

// A page starts from the state as of one event and applies the events after it, on one stream:
// an answer that comes late can never take the page back to an older state.
TEST(PageLoginTest, TheEventStreamBeginsWithTheStateAndAReconnectGetsWhatItMissed) {
  testing::SimProcess sim;
  const std::string dir = std::string(::testing::TempDir()) + "/page_stream";
  std::filesystem::remove_all(dir);
  PageProcess page(sim.baseUrl(), dir);
  const std::string session = page.session();
  const std::vector<StreamEvent> first = streamEvents(page, session, "state");
  ASSERT_EQ(typesOf(first), std::vector<std::string>{"state"});
  EXPECT_EQ(first[0].data["session"]["state"], "none");
  EXPECT_EQ(first[0].data["event"].get<std::uint64_t>(), first[0].id);
  const std::string csrf = first[0].data["csrf"];
  EXPECT_EQ(csrf, page.csrf(session));

  ASSERT_EQ(page.post("/api/login", session, csrf,
                      nlohmann::json{{"cookies", "Cookie: " + sim.loginCookie()}}.dump())
                ->status,
            200);
  ASSERT_EQ(settledSession(page, session), "active");
  // Reconnecting after the first state: the login's events, in order, and no state.
  const std::vector<StreamEvent> missed =
      streamEvents(page, session, "idle", std::to_string(first[0].id));
  const std::vector<std::string> types = typesOf(missed);
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types.front(), "busy");
  EXPECT_EQ(types.back(), "idle");
  const auto sessionEvent = std::find(types.begin(), types.end(), "session");
  ASSERT_NE(sessionEvent, types.end());
  EXPECT_EQ(missed[sessionEvent - types.begin()].data["state"], "active");
  // A number the program never gave (another run of it): the state again, as it is now.
  for (const std::string& lastId : {std::string(), std::string("999999")}) {
    const std::vector<StreamEvent> again = streamEvents(page, session, "state", lastId);
    ASSERT_EQ(typesOf(again), std::vector<std::string>{"state"}) << lastId;
    EXPECT_EQ(again[0].data["session"]["state"], "active");
    EXPECT_EQ(again[0].id, missed.back().id);
  }
}

}  // namespace
}  // namespace netdisk::page
