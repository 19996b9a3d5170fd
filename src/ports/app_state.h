#pragma once

#include "listing/listing.h"
#include "text/text.h"

namespace netdisk {

/// The program-wide state that every command shares: the session and the listing.
struct AppState {
  int loggedIn = 0;
  /// The service said the login has expired (errno -6): a new login is allowed.
  bool sessionExpired = false;
  Text bdstoken;
  Text userName;
  Text prefetchScript;
  Text appId;
  Listing listing;
};

}  // namespace netdisk
