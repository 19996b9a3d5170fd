#pragma once

#include <functional>
#include <string>

#include "session/command_context.h"
#include "web/service_answer.h"

// One request to the service's interface, with what its refusals ask for: a new login (-6),
// waiting and sending again (31034 too frequent, 111 another task running), a new page token
// (112), a security verification (132).
namespace netdisk {

/// One request, built anew for every try (a new login or bootstrap changes its session values).
struct ServiceRequest {
  std::function<std::string()> url;
  std::string body = {};  // empty: GET; else POSTed
};

enum class CallEnd {
  Answered,      // a parsed answer; its errno is 0 or one the caller judges
  NoAnswer,      // no parsed answer (transport failure, HTTP error, garbage)
  LoginExpired,  // -6, and no new login came
  Verification,  // 132: the run must stop
  Stopped,       // a stop came while waiting to send again
  TriesSpent,    // 31034 or 111 on every try
};

struct CallResult {
  CallEnd end = CallEnd::NoAnswer;
  ServiceAnswer answer;  // the last answer (parsed or not)
  HttpFailure failure = HttpFailure::None;
};

struct CallPolicy {
  /// How often a request without a parsed answer is sent (more than 1 only where sending it
  /// twice does no harm: searches and task queries).
  int noAnswerTries = 1;
  /// The status text shown again after a wait (GBK).
  Text busyStatus;
  /// The request follows a task already sent: a stop does not end it, only a second stop.
  bool finishing = false;
};

/// Most requests a refused row or page is sent (31034 and 111 included).
inline constexpr int kMaxTries = 6;

/// Sends the request until it is answered or its tries are spent (see CallEnd).
CallResult callService(CommandContext& ctx, const ServiceRequest& request,
                       const CallPolicy& policy);

/// Waits before the next try after `refusals` refusals of `tries` in all: 10 s doubling, at most
/// 5 min, ±20 %, scaled by the pace; shows what it waits for (`what`, GBK) and which try comes
/// next. False when a stop came.
bool backOff(CommandContext& ctx, int refusals, int tries, const Text& what,
             bool finishing = false);

}  // namespace netdisk
