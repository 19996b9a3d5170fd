/*
 * Tests the login command, ensureSession, renewLogin and bootstrapSession against a FakeCommand
 * context that records notices, login reasons, HTTP requests and session changes. It also serves
 * queued HTTP answers. Each test sets state.session and the queued answers, calls one entry point,
 * then checks which requests went out and which session values were stored. A full bootstrap sends
 * three requests: the home page, the prefetch script and a report POST. A short bootstrap stops
 * after the script. Values scraped from empty answers still replace the stored ones.
 */
#include "session/login_command.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/fake_command.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

// The first initPrefetch argument becomes the bdstoken and the second the user name; the slash in
// 'zhang/san' is there to show how slashes are stored.
const char kHome[] =
    "<title>x</title><script>function initPrefetch(t,u){}\n"
    "initPrefetch('5f1e0c2a', 'zhang/san');</script>";
// The app_id value 250528 is cut out of this text by the bootstrap, and the whole string is kept
// as prefetchScript.
const char kScript[] = "o=\"clienttype=0&channel=chunlei&web=1&app_id=250528,s(n,r,a,c,o\"";

// FakeCommand provides ctx, state and the recording fakes; inheriting them lets each test body
// read and set them directly.
class LoginCommandTest : public ::testing::Test, protected testing::FakeCommand {};

// An active session short-circuits the command: one notice with message and caption, no login
// window and no request.
TEST_F(LoginCommandTest, SecondLoginOnlyShowsTheBox) {
  state.session = Session::Active;
  loginCommand(ctx);
  ASSERT_EQ(prompts.notes.size(), 1u);
  EXPECT_EQ(prompts.notes[0].message, codepage::utf8ToGbk("不要重复登录！"));
  EXPECT_EQ(prompts.notes[0].caption, codepage::utf8ToGbk("已登录"));
  EXPECT_TRUE(login.reasons.empty());
  EXPECT_TRUE(http.requests.empty());
}

// An expired session is treated like no session, so the login window opens once and the full
// three-request bootstrap stores the new token.
TEST_F(LoginCommandTest, ALoginKnownToHaveExpiredMayLogInAgain) {
  state.session = Session::Expired;
  login.onLogin = [] { return true; };
  http.answers = {kHome, kScript, "{\"errno\":0}"};
  EXPECT_TRUE(loginCommand(ctx));
  EXPECT_TRUE(prompts.notes.empty());
  EXPECT_EQ(login.reasons.size(), 1u);
  EXPECT_EQ(state.session, Session::Active);
  EXPECT_EQ(state.sessionValues.bdstoken, "5f1e0c2a");
}

// Only an active session returns true without a login; for None and Expired the login opens once,
// fails because onLogin is unset, and the session value is left as it was.
TEST_F(LoginCommandTest, EnsuringASessionLogsInOnlyWithoutOne) {
  state.session = Session::Active;
  EXPECT_TRUE(ensureSession(ctx));
  EXPECT_TRUE(login.reasons.empty());
  EXPECT_TRUE(prompts.notes.empty());  // no "不要重复登录！" either
  for (const Session without : {Session::None, Session::Expired}) {
    state.session = without;
    login.reasons.clear();
    EXPECT_FALSE(ensureSession(ctx));  // the user closes the login window
    EXPECT_EQ(login.reasons.size(), 1u);
    EXPECT_EQ(state.session, without);
  }
}

// Renewal hands the expiry text to the login window as its reason and runs the short bootstrap, so
// two requests; a second renewal that fails marks the session Expired and sends nothing more.
TEST_F(LoginCommandTest, RenewingSaysWhyAndBootstrapsTheNewLogin) {
  state.session = Session::Active;
  login.onLogin = [] { return true; };
  http.answers = {kHome, kScript};
  EXPECT_TRUE(renewLogin(ctx));
  ASSERT_EQ(login.reasons.size(), 1u);
  EXPECT_EQ(login.reasons[0], codepage::utf8ToGbk("登录已失效，请重新登录"));
  EXPECT_EQ(http.requests.size(), 2u);  // the short bootstrap: no report
  EXPECT_EQ(state.session, Session::Active);

  login.onLogin = nullptr;  // the user closes the window
  EXPECT_FALSE(renewLogin(ctx));
  EXPECT_EQ(state.session, Session::Expired);
  EXPECT_EQ(http.requests.size(), 2u);
}

TEST_F(LoginCommandTest, ClosedLoginWindowSendsNothing) {
  // With onLogin unset the fake login reports a closed window, so nothing is stored and no session
  // change is counted.
  EXPECT_FALSE(loginCommand(ctx));
  EXPECT_EQ(login.reasons.size(), 1u);
  EXPECT_TRUE(http.requests.empty());
  EXPECT_TRUE(prompts.notes.empty());
  EXPECT_EQ(progress.sessionChanges, 0);
  EXPECT_TRUE(state.sessionValues.bdstoken.empty());
}

// The report URL is built from the values just scraped, so its app_id and bdstoken equal what the
// first two answers gave.
TEST_F(LoginCommandTest, LoginRunsTheFullBootstrap) {
  login.onLogin = [] { return true; };
  http.answers = {kHome, kScript, "{\"errno\":0}"};
  EXPECT_TRUE(loginCommand(ctx));

  EXPECT_EQ(state.sessionValues.bdstoken, "5f1e0c2a");
  EXPECT_EQ(state.sessionValues.userName,
            "zhang\\san");  // every slash of an answer arrives as a backslash
  EXPECT_EQ(progress.sessionChanges, 1);
  EXPECT_EQ(state.sessionValues.appId, "250528");
  EXPECT_EQ(state.sessionValues.prefetchScript, kScript);
  ASSERT_EQ(http.requests.size(), 3u);
  EXPECT_EQ(http.requests[0].url, "http://web.test/disk/home#list/path=%2F");
  EXPECT_EQ(http.requests[1].url,
            "http://static.test/box-static/disk-system-cdn/js/prefetch_5b01cf1.js");
  EXPECT_EQ(http.requests[2].url,
            "http://web.test/api/report/user?channel=chunlei&web=1&app_id=250528"
            "&bdstoken=5f1e0c2a&clienttype=0");
  EXPECT_EQ(http.requests[2].method, "post");
  // The timestamp must be exactly ten digits followed by the fixed action, so any millisecond form
  // would fail this match.
  EXPECT_TRUE(std::regex_match(http.requests[2].body,
                               std::regex("timestamp=[0-9]{10}&action=fm_not_proved")))
      << http.requests[2].body;
}

TEST_F(LoginCommandTest, ShortBootstrapSendsNoReport) {
  http.answers = {kHome, kScript};
  bootstrapSession(ctx, BootstrapForm::Short);
  EXPECT_EQ(state.sessionValues.bdstoken, "5f1e0c2a");
  EXPECT_EQ(state.sessionValues.appId, "250528");
  ASSERT_EQ(http.requests.size(), 2u);
  EXPECT_EQ(http.requests[1].url,
            "http://static.test/box-static/disk-system-cdn/js/prefetch_5b01cf1.js");
}

// No answers are queued, so every request gets an empty answer; the old values are overwritten
// with empty strings and the report still goes out with empty app_id and bdstoken.
TEST_F(LoginCommandTest, FailedRequestsReplaceTheOldValues) {
  state.sessionValues.bdstoken = "old";
  state.sessionValues.userName = "old";
  state.sessionValues.appId = "old";
  state.sessionValues.prefetchScript = "old";
  bootstrapSession(ctx, BootstrapForm::Full);  // every answer is empty
  EXPECT_EQ(state.sessionValues.bdstoken, "");
  EXPECT_EQ(state.sessionValues.userName, "");
  EXPECT_EQ(state.sessionValues.appId, "");
  EXPECT_EQ(state.sessionValues.prefetchScript, "");
  ASSERT_EQ(http.requests.size(), 3u);
  EXPECT_EQ(http.requests[2].url,
            "http://web.test/api/report/user?channel=chunlei&web=1&app_id=&bdstoken=&clienttype=0");
}

}  // namespace
}  // namespace netdisk
