// The login form and the pages the client reads its session values from.
#include <gtest/gtest.h>

#include <regex>

#include "support/sim_process.h"

namespace netdisk::testing {
namespace {

// One simulator serves the whole suite and is reset before each test, so state does not carry
// across tests. The account name, with non-ASCII text and a slash, goes before the colon and "pw"
// after it.
class SimPages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sim_ = new SimProcess({"--demo", "--account", "李雷/a:pw"}); }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  void SetUp() override { sim_->reset(); }
  static SimProcess* sim_;
};
SimProcess* SimPages::sim_ = nullptr;

TEST_F(SimPages, LoginFormIsAPlainChineseFormPostingToLogin) {
  const SimResponse page = sim_->get("/");
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.header("Content-Type").find("text/html"), std::string::npos);
  for (const char* part :
       {"<form", "action=\"/login\"", "method=\"post\"", "id=\"username\"", "name=\"username\"",
        "id=\"password\"", "type=\"password\"", "id=\"login-submit\"", "登录"}) {
    EXPECT_NE(page.body.find(part), std::string::npos) << part;
  }
  // The form must be neither the home page, shown by its title, nor the error view.
  EXPECT_EQ(page.body.find("百度网盘-全部文件"), std::string::npos);
  EXPECT_EQ(page.body.find("id=\"login-error\""), std::string::npos);
}

TEST_F(SimPages, WrongLoginShowsTheFormAgainWithAnErrorAndNoCookie) {
  // Wrong password, unknown user, both empty, and the right name in other case, which must fail,
  // so names are case-sensitive.
  const std::vector<std::pair<std::string, std::string>> wrong = {
      {"demo", "wrong"}, {"nobody", "demo"}, {"", ""}, {"DEMO", "demo"}};
  for (const auto& [user, pass] : wrong) {
    const SimResponse r = sim_->post("/login", "username=" + user + "&password=" + pass);
    EXPECT_EQ(r.status, 200) << user;
    EXPECT_TRUE(r.headersNamed("Set-Cookie").empty()) << user;
    EXPECT_NE(r.body.find("id=\"login-error\""), std::string::npos) << user;
    EXPECT_NE(r.body.find("id=\"username\""), std::string::npos) << user;
    // Each failing pair makes `loginCookie` throw runtime_error.
    EXPECT_THROW(sim_->loginCookie(user, pass), std::runtime_error);
  }
}

TEST_F(SimPages, RightLoginSetsAnHttpOnlySessionCookieAndRedirectsHome) {
  const SimResponse r = sim_->post("/login", "username=demo&password=demo");
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(r.header("Location"), "/disk/home");
  const auto cookies = r.headersNamed("Set-Cookie");
  ASSERT_EQ(cookies.size(), 2u);
  // regex_match needs the whole string: 64 hex digits, an HTTP date, 2592000 seconds (30 × 86400)
  // and HttpOnly, with no extra attributes.
  EXPECT_TRUE(std::regex_match(
      cookies[0], std::regex("BDUSS=[0-9a-f]{64}; Expires=[A-Z][a-z]{2}, \\d\\d [A-Z][a-z]{2} "
                             "\\d{4} \\d\\d:\\d\\d:\\d\\d GMT; "
                             "Max-Age=2592000; Path=/; HttpOnly")))
      << cookies[0];
  // The pattern has no HttpOnly, so a STOKEN cookie that carried it would fail the match.
  EXPECT_TRUE(std::regex_match(
      cookies[1], std::regex("STOKEN=[0-9a-f]+; Expires=.+ GMT; Max-Age=2592000; Path=/")))
      << cookies[1];
}

TEST_F(SimPages, RootAndHomeRedirectByLoginState) {
  const std::string cookie = sim_->loginCookie();
  const SimResponse root = sim_->get("/", cookie);
  EXPECT_EQ(root.status, 302);
  EXPECT_EQ(root.header("Location"), "/disk/home");

  for (const char* target : {"/disk/home", "/disk/home#list/path=%2F"}) {
    const SimResponse out = sim_->get(target);
    EXPECT_EQ(out.status, 302) << target;
    EXPECT_EQ(out.header("Location"), "/") << target;
    // An unknown BDUSS value counts as no session and is redirected like no cookie.
    EXPECT_EQ(sim_->get(target, "BDUSS=forged").status, 302) << target;
    EXPECT_EQ(sim_->get(target, cookie).status, 200) << target;
  }
}

TEST_F(SimPages, HomePageCarriesTitleAndInitPrefetchWithAFreshTokenPerLogin) {
  const std::string first = sim_->get("/disk/home", sim_->loginCookie()).body;
  const std::string second = sim_->get("/disk/home", sim_->loginCookie()).body;
  EXPECT_NE(first.find("<title>百度网盘-全部文件</title>"), std::string::npos);
  std::smatch m1, m2;
  const std::regex call(R"(initPrefetch\('([0-9a-f]{32})', 'demo'\))");
  ASSERT_TRUE(std::regex_search(first, m1, call)) << first;
  ASSERT_TRUE(std::regex_search(second, m2, call)) << second;
  // Two logins must give two different 32-hex tokens.
  EXPECT_NE(m1[1].str(), m2[1].str());
  // The client cuts the token after the first "initPrefetch('": it must be the call.
  EXPECT_EQ(first.find("initPrefetch('"), static_cast<size_t>(m1.position(0)));
}

TEST_F(SimPages, SessionValuesReadAsTheClientReadsThem) {
  const SimSession s = sim_->login("李雷/a", "pw");
  EXPECT_EQ(s.userName, "李雷/a");
  EXPECT_EQ(s.bdstoken.size(), 32u);
  // With no --app-id, the session reports 250528.
  EXPECT_EQ(s.appId, "250528");

  SimProcess other({"--app-id", "778750", "--quiet"});
  EXPECT_EQ(other.login().appId, "778750");
  const std::string script = other.get("/box-static/disk-system-cdn/js/prefetch_5b01cf1.js").body;
  // The configured app id must appear inside the script's request text.
  EXPECT_NE(script.find("channel=chunlei&web=1&app_id=778750,s(n,r,a,c,o"), std::string::npos);
}

TEST_F(SimPages, ReportAnswersErrnoZero) {
  const SimSession s = sim_->login();
  const SimResponse r = sim_->post("/api/report/user?channel=chunlei&web=1&app_id=" + s.appId +
                                       "&bdstoken=" + s.bdstoken + "&clienttype=0",
                                   "timestamp=1733900000&action=fm_not_proved", s.cookie);
  EXPECT_EQ(r.status, 200);
  // The whole body is compared, so extra fields or spaces fail.
  EXPECT_EQ(r.body, R"({"errno":0})");
}

TEST(SimProcessStart, BadArgumentsFailWithTheReasonInsteadOfHanging) {
  try {
    SimProcess bad({"--fail-kind", "sometimes"});
    FAIL() << "started with a bad option";
  } catch (const std::runtime_error& e) {
    // Bad options must throw with the option named in the message, not leave the test waiting on a
    // process that never serves.
    EXPECT_NE(std::string(e.what()).find("--fail-kind"), std::string::npos) << e.what();
  }
  EXPECT_THROW(SimProcess({"--data", "/nonexistent/list.json"}), std::runtime_error);
  // A missing second part, a zero on either side, a non-number and an empty first part are each
  // rejected.
  for (const char* rate : {"5", "0:1", "5:0", "5:x", ":1"})
    EXPECT_THROW(SimProcess({"--rate-limit", rate}), std::runtime_error) << rate;
}

}  // namespace
}  // namespace netdisk::testing
