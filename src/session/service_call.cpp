#include "session/service_call.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "listing/row_texts.h"
#include "session/login_command.h"
#include "text/codepage.h"
#include "web/service_errno.h"

namespace netdisk {
namespace {

constexpr int kFirstBackOffMs = 10000;
constexpr int kLongestBackOffMs = 5 * 60 * 1000;
// Waiting out another task of the account (111) at the service's pace: 2 s doubling to 30 s,
// for at most 10 minutes in all.
constexpr int kFirstTaskWaitMs = 2000;
constexpr int kLongestTaskWaitMs = 30000;
constexpr int kMostTaskWaitingMs = 10 * 60 * 1000;

void showBusy(CommandContext& ctx, const CallPolicy& policy) {
  if (!policy.busyStatus.empty()) ctx.progress.status(policy.busyStatus);
}

// A wait of the call: a stop ends it, unless the call follows a task already sent.
bool wait(CommandContext& ctx, int ms, bool finishing) {
  return finishing ? ctx.pacer.pauseToFinish(ms) : ctx.pacer.pause(ms);
}

// Waits `ms` (jittered ±20 %, then scaled) and says so: `what` and when the next try comes.
bool waitAndSay(CommandContext& ctx, double ms, const Text& what, const std::string& which,
                bool finishing = false) {
  const int jitterPercent = ctx.pacer.randomInRange(-20, 20);
  const int waitMs = static_cast<int>(ms * (100 + jitterPercent) / 100);
  const int seconds = static_cast<int>(std::lround(waitMs * ctx.pacer.paceScale() / 1000.0));
  ctx.progress.countdown(what + codepage::utf8ToGbk("，"), seconds,
                         codepage::utf8ToGbk(" 秒后重试" + which));
  return wait(ctx, waitMs, finishing);
}

// Waits for the request's place in the allowance of requests; false when a stop came.
bool awaitTurn(CommandContext& ctx, bool finishing) {
  const int waitMs = ctx.state.pace.reserve(ctx.pacer.now(), ctx.pacer.paceScale());
  return waitMs <= 0 || wait(ctx, waitMs, finishing);
}

}  // namespace

bool backOff(CommandContext& ctx, int refusals, int tries, const Text& what, bool finishing) {
  const double base = std::min<double>(kLongestBackOffMs,
                                       kFirstBackOffMs * std::pow(2.0, std::max(0, refusals - 1)));
  return waitAndSay(ctx, base, what,
                    "（第 " + std::to_string(refusals + 1) + "/" + std::to_string(tries) + " 次）",
                    finishing);
}

CallResult callService(CommandContext& ctx, const ServiceRequest& request,
                       const CallPolicy& policy) {
  CallResult result;
  int refusals = 0;
  int unanswered = 0;
  int taskWaits = 0;
  double taskWaitedMs = 0;
  int logins = 0;
  bool renewedToken = false;
  while (true) {
    if (!awaitTurn(ctx, policy.finishing)) {
      result.end = CallEnd::Stopped;
      return result;
    }
    const std::string url = request.url();
    const HttpAnswer http =
        request.body.empty() ? ctx.http.get(url) : ctx.http.send(url, "POST", request.body);
    result.failure = http.failure;
    result.answer = http.answered() ? readServiceAnswer(http.body) : ServiceAnswer{};
    if (!result.answer.parsed) {
      result.end = CallEnd::NoAnswer;
      const bool stopped =
          policy.finishing ? ctx.pacer.abortRequested() : ctx.pacer.stopRequested();
      if (++unanswered >= policy.noAnswerTries || stopped) return result;
      if (!backOff(ctx, unanswered, policy.noAnswerTries, codepage::utf8ToGbk("未收到有效回答"),
                   policy.finishing)) {
        result.end = CallEnd::Stopped;
        return result;
      }
      showBusy(ctx, policy);
      continue;
    }
    result.end = CallEnd::Answered;
    switch (result.answer.errorNumber) {
      case service_errno::kLoginExpired:
        // A service that keeps refusing fresh logins is not asked forever.
        if (++logins > 2 || !renewLogin(ctx)) {
          result.end = CallEnd::LoginExpired;
          return result;
        }
        showBusy(ctx, policy);
        continue;
      case service_errno::kPageExpired:
        if (renewedToken || !bootstrapSession(ctx, BootstrapForm::Short)) return result;
        renewedToken = true;
        continue;
      case service_errno::kVerification:
        result.end = CallEnd::Verification;
        ctx.login.showVerification();
        return result;
      case service_errno::kTaskRunning:
        // At the service's pace another task of the account is waited out, however many
        // tries that takes, for up to ten minutes.
        if (ctx.state.paceMode == PaceMode::Service && taskWaitedMs < kMostTaskWaitingMs) {
          const double waitMs = std::min<double>(
              kLongestTaskWaitMs, kFirstTaskWaitMs * std::pow(2.0, std::min(taskWaits++, 8)));
          taskWaitedMs += waitMs;
          if (!waitAndSay(ctx, waitMs, refusalStatus(result.answer.errorNumber), "",
                          policy.finishing)) {
            result.end = CallEnd::Stopped;
            return result;
          }
          showBusy(ctx, policy);
          continue;
        }
        [[fallthrough]];
      case service_errno::kTooFrequent:
        if (result.answer.errorNumber == service_errno::kTooFrequent)
          ctx.state.pace.refused(ctx.pacer.now());
        if (++refusals >= kMaxTries) {
          result.end = CallEnd::TriesSpent;
          return result;
        }
        if (!backOff(ctx, refusals, kMaxTries, refusalStatus(result.answer.errorNumber),
                     policy.finishing)) {
          result.end = CallEnd::Stopped;
          return result;
        }
        showBusy(ctx, policy);
        continue;
      default:
        return result;
    }
  }
}

}  // namespace netdisk
