#pragma once

#include "listing/listing.h"
#include "session/request_pace.h"
#include "text/text.h"

namespace netdisk {

/// Whether the program holds a login the service accepts.
enum class Session {
  None,     // never logged in (or logged out)
  Active,   // logged in; the session values below are set
  Expired,  // the service said the login has expired (errno -6): a new login is needed
};

/// What the bootstrap learns of a login from the service's pages (GBK).
struct SessionValues {
  Text bdstoken;
  Text userName;
  Text prefetchScript;
  Text appId;
};

/// The program-wide state that every command shares: the session, the pace of requests and the
/// search's listing.
struct AppState {
  Session session = Session::None;
  /// Set while the session is active; all empty after a log-out.
  SessionValues sessionValues;
  /// The user's choice of pace, and the client's side of the service's request allowance.
  PaceMode paceMode = PaceMode::Service;
  RequestPace pace;
  /// The rows of the last search (the user's selection in them); a batch that acts on them
  /// replaces them with what the account holds afterwards.
  Listing listing;
};

}  // namespace netdisk
