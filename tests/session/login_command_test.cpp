#include "session/login_command.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/fake_http.h"
#include "support/fake_shell.h"
#include "support/fake_view.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

const ServiceHosts kHosts{"http://web.test", "http://static.test"};

const char kHome[] =
    "<title>x</title><script>function initPrefetch(t,u){}\n"
    "initPrefetch('5f1e0c2a', 'zhang/san');</script>";
const char kScript[] = "o=\"clienttype=0&channel=chunlei&web=1&app_id=250528,s(n,r,a,c,o\"";

class LoginCommandTest : public ::testing::Test {
 protected:
  AppState state;
  testing::FakeView view;
  testing::FakeShell shell;
  testing::ScriptedHttp http;
  CommandContext ctx{state, view, shell, http, kHosts};

  void SetUp() override { view.setText(Field::Welcome, codepage::utf8ToGbk("点击上方登录")); }
};

TEST_F(LoginCommandTest, SecondLoginOnlyShowsTheBox) {
  state.loggedIn = 1;
  loginCommand(ctx);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].message, codepage::utf8ToGbk("不要重复登录！"));
  EXPECT_EQ(shell.boxes[0].caption, codepage::utf8ToGbk("已登录"));
  EXPECT_EQ(shell.boxes[0].style, kPlainOkBox);
  EXPECT_FALSE(shell.boxes[0].owned);
  EXPECT_EQ(shell.loginWindowsOpened, 0);
  EXPECT_TRUE(http.requests.empty());
}

TEST_F(LoginCommandTest, ClosedLoginWindowSendsNothing) {
  loginCommand(ctx);
  EXPECT_EQ(shell.loginWindowsOpened, 1);
  EXPECT_TRUE(http.requests.empty());
  EXPECT_TRUE(shell.boxes.empty());
  EXPECT_EQ(view.text(Field::Welcome), codepage::utf8ToGbk("点击上方登录"));
  EXPECT_TRUE(state.bdstoken.empty());
}

TEST_F(LoginCommandTest, LoginRunsTheFullBootstrap) {
  shell.onLoginWindow = [](AppState& s) { s.loggedIn = 1; };
  http.answers = {kHome, kScript, "{\"errno\":0}"};
  loginCommand(ctx);

  EXPECT_EQ(state.bdstoken, "5f1e0c2a");
  EXPECT_EQ(state.userName, "zhang\\san");  // every slash of an answer arrives as a backslash
  EXPECT_EQ(view.text(Field::Welcome), "zhang\\san");
  EXPECT_EQ(state.appId, "250528");
  EXPECT_EQ(state.prefetchScript, kScript);
  ASSERT_EQ(http.requests.size(), 3u);
  EXPECT_EQ(http.requests[0].url, "http://web.test/disk/home#list/path=%2F");
  EXPECT_EQ(http.requests[1].url,
            "http://static.test/box-static/disk-system-cdn/js/prefetch_5b01cf1.js");
  EXPECT_EQ(http.requests[2].url,
            "http://web.test/api/report/user?channel=chunlei&web=1&app_id=250528"
            "&bdstoken=5f1e0c2a&clienttype=0");
  EXPECT_EQ(http.requests[2].method, "post");
  EXPECT_TRUE(std::regex_match(http.requests[2].body,
                               std::regex("timestamp=[0-9]{10}&action=fm_not_proved")))
      << http.requests[2].body;
}

TEST_F(LoginCommandTest, ShortBootstrapSendsNoReport) {
  http.answers = {kHome, kScript};
  bootstrapSession(ctx, BootstrapForm::Short);
  EXPECT_EQ(state.bdstoken, "5f1e0c2a");
  EXPECT_EQ(state.appId, "250528");
  ASSERT_EQ(http.requests.size(), 2u);
  EXPECT_EQ(http.requests[1].url,
            "http://static.test/box-static/disk-system-cdn/js/prefetch_5b01cf1.js");
}

TEST_F(LoginCommandTest, FailedRequestsReplaceTheOldValues) {
  state.bdstoken = "old";
  state.userName = "old";
  state.appId = "old";
  state.prefetchScript = "old";
  bootstrapSession(ctx, BootstrapForm::Full);  // every answer is empty
  EXPECT_EQ(state.bdstoken, "");
  EXPECT_EQ(state.userName, "");
  EXPECT_EQ(state.appId, "");
  EXPECT_EQ(state.prefetchScript, "");
  ASSERT_EQ(http.requests.size(), 3u);
  EXPECT_EQ(http.requests[2].url,
            "http://web.test/api/report/user?channel=chunlei&web=1&app_id=&bdstoken=&clienttype=0");
}

}  // namespace
}  // namespace netdisk
