#include "session/service_call.h"

#include <gtest/gtest.h>

#include "listing/row_texts.h"
#include "support/fake_command.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

const char kHome[] = "initPrefetch('newtoken', 'u')";
const char kScript[] = "ei&web=1&app_id=250528,s(n,r,a,c,o";

struct CallTest : ::testing::Test, testing::FakeCommand {
  ServiceRequest request{
      [this] { return "http://web.test/api/x?bdstoken=" + state.sessionValues.bdstoken; }, "body"};

  void SetUp() override {
    logIn("old");
    pacer.scale = 1;
  }
};

// 31034 backs off 10 s doubling (-20 % here) and sends the same request again. So does 111 at
// the careful pace; at the service's, another task is waited out from 2 s on, apart from the
// six tries.
TEST_F(CallTest, RefusalsWaitLongerEachTimeAndSendTheSameRequestAgain) {
  const struct {
    PaceMode mode;
    std::vector<int> pauses;
  } cases[] = {{PaceMode::Careful, {8000, 16000, 32000}}, {PaceMode::Service, {8000, 1600, 16000}}};
  for (const auto& c : cases) {
    state.paceMode = c.mode;
    state.pace = RequestPace();
    pacer.pauses.clear();
    progress.statuses.clear();
    http.requests.clear();
    http.answers = {R"({"errno":31034})", R"({"errno":111})", R"({"errno":31034})",
                    R"({"errno":0,"taskid":7})"};
    const CallResult result = callService(ctx, request, {1, codepage::utf8ToGbk("替换中……")});
    EXPECT_EQ(result.end, CallEnd::Answered);
    EXPECT_EQ(result.answer.taskId, 7u);
    EXPECT_EQ(pacer.pauses, c.pauses);
    ASSERT_EQ(http.requests.size(), 4u);
    for (const auto& sent : http.requests) EXPECT_EQ(sent.body, "body");
    // The status says what is awaited and how long, then shows the run's text again.
    EXPECT_EQ(progress.statuses.front(),
              codepage::utf8ToGbk("网盘限流（31034），8 秒后重试（第 2/6 次）"));
    EXPECT_EQ(progress.statuses.back(), codepage::utf8ToGbk("替换中……"));
  }
}

// At the service's pace a running task of the account is waited for as long as it takes (up to
// ten minutes): twelve 111s in a row are not a failure.
TEST_F(CallTest, AtTheServicesPaceAnotherTaskIsWaitedOut) {
  state.paceMode = PaceMode::Service;
  pacer.pickHighest = true;
  for (int i = 0; i < 12; ++i) http.answers.push_back(R"({"errno":111})");
  http.answers.push_back(R"({"errno":0,"taskid":7})");
  const CallResult result = callService(ctx, request, {1, {}});
  EXPECT_EQ(result.end, CallEnd::Answered);
  EXPECT_EQ(http.requests.size(), 13u);
  EXPECT_EQ(pacer.pauses, (std::vector<int>{2400, 4800, 9600, 19200, 36000, 36000, 36000, 36000,
                                            36000, 36000, 36000, 36000}));  // +20 %
  EXPECT_EQ(codepage::gbkToUtf8(progress.statuses.front()),
            "网盘正忙：有其他任务正在进行（111），2 秒后重试");
}

TEST_F(CallTest, BackOffIsBoundedAndSixTriesEndIt) {
  state.paceMode = PaceMode::Careful;
  pacer.pickHighest = true;
  http.fallback = R"({"errno":31034})";
  const CallResult result = callService(ctx, request, {1, {}});
  EXPECT_EQ(result.end, CallEnd::TriesSpent);
  EXPECT_EQ(http.requests.size(), 6u);
  EXPECT_EQ(pacer.pauses, (std::vector<int>{12000, 24000, 48000, 96000, 192000}));
  pacer.pauses.clear();
  EXPECT_TRUE(backOff(ctx, 9, kMaxTries, {}));
  EXPECT_EQ(pacer.pauses, (std::vector<int>{360000}));  // at most 5 min, +20 %
}

TEST_F(CallTest, TheTriesAnnouncedAreTheTriesMade) {
  // A page without an answer is tried four times: the status counts to 4, not to 6.
  const CallResult result = callService(ctx, request, {4, {}});
  EXPECT_EQ(result.end, CallEnd::NoAnswer);
  EXPECT_EQ(http.requests.size(), 4u);
  std::vector<std::string> announced;
  for (const Text& status : progress.statuses) announced.push_back(codepage::gbkToUtf8(status));
  ASSERT_EQ(announced.size(), 3u);
  EXPECT_NE(announced[0].find("（第 2/4 次）"), std::string::npos) << announced[0];
  EXPECT_NE(announced[2].find("（第 4/4 次）"), std::string::npos) << announced[2];
}

TEST_F(CallTest, AStopDuringTheWaitEndsTheCall) {
  http.fallback = R"({"errno":31034})";
  pacer.onPause = [this](int) { pacer.stop = true; };
  EXPECT_EQ(callService(ctx, request, {1, {}}).end, CallEnd::Stopped);
  EXPECT_EQ(http.requests.size(), 1u);
}

TEST_F(CallTest, AnExpiredLoginIsRenewedAndTheRequestSentWithTheNewToken) {
  login.onLogin = [] { return true; };
  http.answers = {R"({"errno":-6})", kHome, kScript, R"({"errno":0})"};
  const CallResult result = callService(ctx, request, {1, {}});
  EXPECT_EQ(result.end, CallEnd::Answered);
  ASSERT_EQ(http.requests.size(), 4u);
  EXPECT_EQ(http.requests[3].url, "http://web.test/api/x?bdstoken=newtoken");
  EXPECT_EQ(login.reasons.size(), 1u);
}

TEST_F(CallTest, AnExpiredLoginWithoutANewOneEndsTheCallAndSendsNothingMore) {
  http.fallback = R"({"errno":-6})";
  EXPECT_EQ(callService(ctx, request, {1, {}}).end, CallEnd::LoginExpired);
  EXPECT_EQ(http.requests.size(), 1u);
  EXPECT_EQ(state.session, Session::Expired);
}

TEST_F(CallTest, AnExpiredPageIsBootstrappedOnceAndSentAgainOnce) {
  http.answers = {R"({"errno":112})", kHome, kScript, R"({"errno":112})"};
  const CallResult result = callService(ctx, request, {1, {}});
  EXPECT_EQ(result.end, CallEnd::Answered);
  EXPECT_EQ(result.answer.errorNumber, 112);  // the caller judges a second refusal
  EXPECT_EQ(http.requests.size(), 4u);
  EXPECT_EQ(http.requests[3].url, "http://web.test/api/x?bdstoken=newtoken");
}

TEST_F(CallTest, AVerificationStopsAndOpensTheServicesPage) {
  http.fallback = R"({"errno":132})";
  EXPECT_EQ(callService(ctx, request, {1, {}}).end, CallEnd::Verification);
  EXPECT_EQ(login.verifications, 1);
  EXPECT_EQ(http.requests.size(), 1u);
}

TEST_F(CallTest, NoAnswerIsSentAgainOnlyWhereThatDoesNoHarm) {
  http.answers = {"", "garbage", R"({"errno":0})"};
  EXPECT_EQ(callService(ctx, request, {1, {}}).end, CallEnd::NoAnswer);
  EXPECT_EQ(http.requests.size(), 1u);
  EXPECT_EQ(callService(ctx, request, {4, {}}).end, CallEnd::Answered);
  EXPECT_EQ(http.requests.size(), 3u);
}

}  // namespace
}  // namespace netdisk
