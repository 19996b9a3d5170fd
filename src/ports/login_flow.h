#pragma once

#include "text/text.h"

namespace netdisk {

/// The windows of the service's own pages.
class LoginFlow {
 public:
  virtual ~LoginFlow() = default;

  /// Shows the login window until the user logged in or closed it; true for a login. `why`
  /// (GBK) says why it opens, empty for a login the user asked for.
  virtual bool showLogin(const Text& why) = 0;
  /// The service asks for a security verification: shows its home page for the user to pass
  /// it there.
  virtual void showVerification() = 0;
};

}  // namespace netdisk
