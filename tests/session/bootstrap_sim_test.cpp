#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "session/login_command.h"
#include "support/fake_ports.h"
#include "support/sim_process.h"
#include "web/cookie_store.h"
#include "web/curl_http_client.h"

namespace netdisk {
namespace {

/// The login command and the bootstrap over the real HTTP client against netdisk-sim; the login
/// window is played by a form login through the same cookie store.
class BootstrapSimTest : public ::testing::Test {
 protected:
  testing::SimProcess sim{{"--demo", "--app-id", "771", "--account", "li/si:pw"}};
  AppState state;
  testing::FakePacer pacer;
  testing::FakePrompts prompts;
  testing::FakeLogin login;
  testing::RecordingProgress progress;
  CookieStore cookies;
  ServiceHosts hosts{sim.baseUrl(), sim.baseUrl()};
  CurlHttpClient http{cookies, hosts};
  CommandContext ctx{state, pacer, prompts, login, progress, http, hosts};

  void SetUp() override {
    login.onLogin = [this] {
      http.send(sim.baseUrl() + "/login", "POST", "username=li%2Fsi&password=pw");
      return true;
    };
  }

  /// What the client sent after the login, as the simulator recorded it.
  std::vector<nlohmann::json> sentAfterLogin() const {
    std::vector<nlohmann::json> sent;
    for (const nlohmann::json& request : sim.requests()) {
      const std::string path = request["path"];
      if (path.rfind("/__", 0) != 0 && path != "/login") sent.push_back(request);
    }
    return sent;
  }

  /// True when the simulator accepts bdstoken and app id of `state` for an API request.
  bool sessionAccepted() {
    const std::string answer =
        http.get(sim.baseUrl() + "/api/search?recursion=1&order=time&desc=1&showempty=0&web=1" +
                 "&page=1&num=100&key=x&channel=chunlei&web=1&app_id=" + state.sessionValues.appId +
                 "&bdstoken=" + state.sessionValues.bdstoken + "&clienttype=0")
            .body;
    return answer.find("\"errno\":0") != std::string::npos;
  }
};

TEST_F(BootstrapSimTest, LoginFetchesTheSessionValuesAndReports) {
  loginCommand(ctx);

  EXPECT_EQ(state.sessionValues.userName,
            "li\\si");  // the slash of the page arrives as a backslash
  EXPECT_EQ(progress.sessionChanges, 1);
  EXPECT_EQ(state.sessionValues.appId, "771");
  EXPECT_NE(state.sessionValues.prefetchScript.find(",s(n,r,a,c,o"), std::string::npos);
  EXPECT_FALSE(state.sessionValues.bdstoken.empty());

  // Home page (after the login's own redirect to it), script, report.
  const std::vector<nlohmann::json> sent = sentAfterLogin();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[1]["path"], "/disk/home");
  EXPECT_EQ(sent[2]["path"], "/box-static/disk-system-cdn/js/prefetch_5b01cf1.js");
  EXPECT_EQ(sent[3]["method"], "POST");
  EXPECT_EQ(sent[3]["target"], "/api/report/user?channel=chunlei&web=1&app_id=771&bdstoken=" +
                                   state.sessionValues.bdstoken + "&clienttype=0");
  EXPECT_TRUE(std::regex_match(sent[3]["body"].get<std::string>(),
                               std::regex("timestamp=[0-9]{10}&action=fm_not_proved")))
      << sent[3]["body"];
  EXPECT_TRUE(sessionAccepted());
}

TEST_F(BootstrapSimTest, ShortFormSendsNoReport) {
  login.onLogin();
  bootstrapSession(ctx, BootstrapForm::Short);
  EXPECT_EQ(state.sessionValues.userName, "li\\si");
  EXPECT_EQ(state.sessionValues.appId, "771");
  const std::vector<nlohmann::json> sent = sentAfterLogin();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2]["path"], "/box-static/disk-system-cdn/js/prefetch_5b01cf1.js");
  EXPECT_TRUE(sessionAccepted());
}

TEST_F(BootstrapSimTest, WithoutASessionTheValuesStayEmpty) {
  bootstrapSession(ctx, BootstrapForm::Short);  // the home page redirects to the login page
  EXPECT_EQ(state.sessionValues.bdstoken, "");
  EXPECT_EQ(state.sessionValues.userName, "");
  EXPECT_EQ(state.sessionValues.appId, "771");  // the script needs no session
}

}  // namespace
}  // namespace netdisk
