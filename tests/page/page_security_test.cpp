/*
 * Starts the page's server as its own process against the simulator, then sends it requests that
 * the page itself would never send. The start token must be spent exactly once and only with the
 * right Host. A table of bad requests must each get its status, the no-sniff header and a JSON
 * error. The simulator's request log shows that none of them reached the service. Further tests
 * check the policy headers for both loopback names, the refusal of a second command while one
 * runs, and that quitting and Ctrl-C end the process with 0.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "page_process.h"
#include "support/sim_process.h"

// The page's server against requests that are not the page's own: each refused with its code,
// and nothing done (checked at the simulator, which sees every request the program sends).
namespace netdisk::page {
namespace {

// Each test gets its own state directory under gtest's temporary folder, so one test's login or
// token never reaches another.
std::string testDir(const std::string& name) {
  return std::string(::testing::TempDir()) + "/page_security_" + name;
}

std::size_t searchesSeen(const testing::SimProcess& sim) {
  std::size_t searches = 0;
  // An entry with no "path" counts as the empty path, so it is never counted as a search.
  for (const auto& request : sim.requests()) searches += request.value("path", "") == "/api/search";
  return searches;
}

nlohmann::json loginBody(const testing::SimProcess& sim) {
  return {{"cookies", "Cookie: " + sim.loginCookie()}};
}

TEST(PageSecurityTest, TheStartTokenIsGoodOnceAndOnlyAtTheRightHost) {
  testing::SimProcess sim;
  PageProcess page(sim.baseUrl(), testDir("token"));
  ASSERT_FALSE(page.address().empty());
  EXPECT_EQ(page.address().rfind("http://127.0.0.1:", 0), 0u) << page.address();
  EXPECT_GE(page.token().size(), 32u);  // 128 bits as hex

  // A wrong Host is refused before the token is looked at: the token stays good.
  auto foreign = page.client().Get("/?token=" + page.token(), {{"Host", "evil.example:80"}});
  ASSERT_TRUE(foreign);
  // 421 comes before any token check, and no cookie is set; the later successful exchange shows
  // the token was not spent.
  EXPECT_EQ(foreign->status, 421);
  EXPECT_FALSE(foreign->has_header("Set-Cookie"));
  // A guessed token spends nothing either.
  auto guessed = page.client().Get("/?token=" + std::string(page.token().size(), '0'));
  ASSERT_TRUE(guessed);
  // A wrong token of the same length gets 401 and spends nothing, since the real token still works
  // at the next request.
  EXPECT_EQ(guessed->status, 401);

  auto first = page.client().Get("/?token=" + page.token());
  ASSERT_TRUE(first);
  // The exchange answers with a redirect to "/" that carries the session cookie.
  EXPECT_EQ(first->status, 303);
  EXPECT_EQ(first->get_header_value("Location"), "/");
  const std::string cookie = first->get_header_value("Set-Cookie");
  // The cookie's name is "netdisk_batch_" followed by the page's port.
  EXPECT_EQ(cookie.rfind("netdisk_batch_" + std::to_string(page.port()) + "=", 0), 0u) << cookie;
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);

  // A second use of the same token gets 401 and no cookie: a token is good once.
  auto again = page.client().Get("/?token=" + page.token());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 401);
  EXPECT_FALSE(again->has_header("Set-Cookie"));
}

// One request of the table: what is sent, and the status it must get.
struct Case {
  const char* name;
  // Gets the page together with a valid session and CSRF token, so each case can leave out or
  // spoil exactly one part.
  std::function<httplib::Result(PageProcess&, const std::string& session, const std::string& csrf)>
      send;
  int status;
};

TEST(PageSecurityTest, RequestsThatAreNotThePagesOwnAreRefusedAndDoNothing) {
  testing::SimProcess sim;
  PageProcess page(sim.baseUrl(), testDir("table"));
  const std::string session = page.session();
  ASSERT_FALSE(session.empty());
  const std::string csrf = page.csrf(session);
  ASSERT_FALSE(csrf.empty());
  const std::string search = R"({"keyword":"demo"})";
  // A loopback Host that differs only in its port, which must still get 421.
  const std::string otherPort = "127.0.0.1:" + std::to_string(page.port() + 1);

  // The cases are sent in order on one session. Because none may do anything, the session must
  // still be "none" once they have all run.
  const std::vector<Case> cases = {
      {"no cookie", [](PageProcess& p, auto&, auto&) { return p.client().Get("/api/state"); }, 401},
      {"a wrong cookie",
       [](PageProcess& p, auto&, auto&) {
         // The right cookie name with a value that was never issued.
         return p.client().Get("/api/state",
                               {{"Cookie", "netdisk_batch_" + std::to_string(p.port()) + "=00"}});
       },
       401},
      {"the page without a session",
       [](PageProcess& p, auto&, auto&) { return p.client().Get("/"); }, 401},
      {"a foreign Host",
       [](PageProcess& p, auto& s, auto&) {
         return p.client().Get("/api/state", {{"Cookie", s}, {"Host", "attacker.example"}});
       },
       421},
      {"another port in Host",
       [&](PageProcess& p, auto& s, auto&) {
         return p.client().Get("/api/state", {{"Cookie", s}, {"Host", otherPort}});
       },
       421},
      {"a POST without Origin",
       [&](PageProcess& p, auto& s, auto& c) {
         // No Origin header gets 403 even with a valid cookie and CSRF token.
         return p.client().Post("/api/search", {{"Cookie", s}, {"X-CSRF-Token", c}}, search,
                                "application/json");
       },
       403},
      {"a POST from a foreign Origin",
       [&](PageProcess& p, auto& s, auto& c) {
         return p.client().Post(
             "/api/search",
             {{"Cookie", s}, {"Origin", "http://attacker.example"}, {"X-CSRF-Token", c}}, search,
             "application/json");
       },
       403},
      {"a POST without the CSRF header",
       [&](PageProcess& p, auto& s, auto&) {
         return p.client().Post("/api/search", {{"Cookie", s}, {"Origin", p.origin()}}, search,
                                "application/json");
       },
       403},
      {"a POST with a wrong CSRF token",
       [&](PageProcess& p, auto& s, auto& c) {
         return p.post("/api/search", s, std::string(c.size(), 'f'), search);
       },
       403},
      {"a POST without a cookie",
       [&](PageProcess& p, auto&, auto& c) {
         // With no cookie the answer is 401, not 403, even though the Origin and CSRF token are
         // right.
         return p.client().Post("/api/search", {{"Origin", p.origin()}, {"X-CSRF-Token", c}},
                                search, "application/json");
       },
       401},
      {"a path outside the page",
       [](PageProcess& p, auto& s, auto&) {
         return p.client().Get("/../../etc/passwd", {{"Cookie", s}});
       },
       404},
      {"an encoded path outside the page",
       [](PageProcess& p, auto& s, auto&) {
         // The dots are percent-encoded, and the answer must still be 404.
         return p.client().Get("/js/%2e%2e/%2e%2e/etc/passwd", {{"Cookie", s}});
       },
       404},
      {"a file the page does not have",
       [](PageProcess& p, auto& s, auto&) {
         return p.client().Get("/js/none.js", {{"Cookie", s}});
       },
       404},
      {"a body too large",
       [&](PageProcess& p, auto& s, auto& c) {
         // A 5 MiB body gets 413; the loop below does not check its Content-Type or body.
         return p.post("/api/search", s, c, std::string(5 * 1024 * 1024, ' '));
       },
       413},
      {"a body that is not JSON",
       [&](PageProcess& p, auto& s, auto& c) {
         return p.post("/api/search", s, c, "{\"keyword\":");
       },
       400},
      {"a JSON body of the wrong shape",
       [&](PageProcess& p, auto& s, auto& c) { return p.post("/api/search", s, c, "[1,2]"); }, 400},
      {"a keyword GBK cannot hold",
       [&](PageProcess& p, auto& s, auto& c) {
         // The keyword holds a character written as a JSON surrogate pair, which GBK cannot
         // encode.
         return p.post("/api/search", s, c, R"({"keyword":"\ud83d\ude00"})");
       },
       400},
      {"a login that is no cookie",
       [&](PageProcess& p, auto& s, auto& c) {
         // A text that is not in cookie form, so the login is refused with 400 and never sent.
         return p.post("/api/login", s, c, R"({"cookies":"BDUSS"})");
       },
       400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const httplib::Result answer = c.send(page, session, csrf);
    // A failed connection stops the loop here, because the header checks below would read an
    // answer that is not there.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    // Every answer says what it is without sniffing, and never lets another origin read it.
    EXPECT_EQ(answer->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_FALSE(answer->has_header("Access-Control-Allow-Origin"));
    // Every answer except 413 is JSON with an "error" member; parsing with exceptions off turns a
    // bad body into a failed check, not a throw.
    if (c.status != 413) {
      EXPECT_EQ(answer->get_header_value("Content-Type").rfind("application/json", 0), 0u);
      EXPECT_TRUE(nlohmann::json::parse(answer->body, nullptr, false).contains("error"))
          << answer->body;
    }
  }
  // Nothing was sent to the service: no login, no search.
  EXPECT_EQ(searchesSeen(sim), 0u);
  auto state = page.client().Get("/api/state", {{"Cookie", session}});
  ASSERT_TRUE(state);
  // The session is still "none", so even the malformed login in the table did not log in.
  EXPECT_EQ(nlohmann::json::parse(state->body)["session"]["state"], "none");

  // The same search sent as the page sends it does reach the service.
  ASSERT_EQ(page.post("/api/login", session, csrf, loginBody(sim).dump())->status, 200);
  // Waits up to about 4 s for the login to end, since a search sent while a command runs gets 409.
  for (int i = 0;
       i < 200 &&
       nlohmann::json::parse(page.client().Get("/api/state", {{"Cookie", session}})->body)["busy"]
           .get<bool>();
       ++i)
    std::this_thread::sleep_for(20ms);
  ASSERT_EQ(page.post("/api/search", session, csrf, search)->status, 200);
  // The search runs in the background, so the test polls the simulator until it has seen one.
  for (int i = 0; i < 200 && searchesSeen(sim) == 0; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_GE(searchesSeen(sim), 1u);
}

TEST(PageSecurityTest, AnswersCarryThePolicyAndTheLoopbackNamesAreBothAccepted) {
  testing::SimProcess sim;
  PageProcess page(sim.baseUrl(), testDir("headers"));
  const std::string session = page.session();
  for (const std::string& host : {page.host(), "localhost:" + std::to_string(page.port())}) {
    SCOPED_TRACE(host);
    auto html = page.client().Get("/", {{"Cookie", session}, {"Host", host}});
    ASSERT_TRUE(html);
    EXPECT_EQ(html->status, 200);
    EXPECT_EQ(html->get_header_value("Content-Security-Policy"),
              "default-src 'self'; frame-ancestors 'none'");
    EXPECT_EQ(html->get_header_value("Referrer-Policy"), "no-referrer");
    // No inline script or style: the page's code comes from its own files.
    EXPECT_EQ(html->body.find("<script>"), std::string::npos);
    EXPECT_EQ(html->body.find("style="), std::string::npos);
    auto api = page.client().Get("/api/history", {{"Cookie", session}, {"Host", host}});
    ASSERT_TRUE(api);
    EXPECT_EQ(api->status, 200);
    // API answers are not to be cached.
    EXPECT_EQ(api->get_header_value("Cache-Control"), "no-store");
  }
}

TEST(PageSecurityTest, OneCommandRunsAtATime) {
  // Each simulated answer takes 300 ms, so the login is still running when the search arrives.
  testing::SimProcess sim({"--demo", "--latency-ms", "300"});
  PageProcess page(sim.baseUrl(), testDir("busy"));
  const std::string session = page.session();
  const std::string csrf = page.csrf(session);
  ASSERT_EQ(page.post("/api/login", session, csrf, loginBody(sim).dump())->status, 200);
  // The login is still under way (each answer takes 300 ms): a search must wait its turn.
  auto second = page.post("/api/search", session, csrf, R"({"keyword":"demo"})");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 409);
  // The 409 body names the reason as "busy".
  EXPECT_EQ(nlohmann::json::parse(second->body)["error"], "busy");
}

TEST(PageSecurityTest, QuitAndCtrlCEndTheProgram) {
  testing::SimProcess sim;
  {
    PageProcess page(sim.baseUrl(), testDir("quit"));
    const std::string session = page.session();
    const std::string csrf = page.csrf(session);
    // A quit without the token does nothing.
    EXPECT_EQ(page.post("/api/quit", session, "wrong", "{}")->status, 403);
    // After 300 ms the wrong-token quit has not ended the process: -2 means it is still running.
    EXPECT_EQ(page.waitForExit(300ms), -2);
    EXPECT_EQ(page.post("/api/quit", session, csrf, "{}")->status, 200);
    // A quit with the right token ends the process with exit code 0.
    EXPECT_EQ(page.waitForExit(10s), 0);
  }
  PageProcess page(sim.baseUrl(), testDir("interrupt"));
  ASSERT_FALSE(page.address().empty());
  // SIGINT ends the process with 0 even when no session was ever opened.
  page.interrupt();
  EXPECT_EQ(page.waitForExit(10s), 0);
}

}  // namespace
}  // namespace netdisk::page
