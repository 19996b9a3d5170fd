#pragma once

#include "session/command_context.h"

namespace netdisk {

enum class BootstrapForm { Full, Short };

/// The login button: refuses a second login while the session is alive, opens the login
/// window, then the full bootstrap. True when a session stands afterwards.
bool loginCommand(CommandContext& ctx);
/// The one place a command makes sure of a session before it begins: with none (or an expired
/// one) it logs in as the login button does. True when a session stands.
bool ensureSession(CommandContext& ctx);
/// Fetches bdstoken, userName, prefetchScript and appId; the full form also sends the report.
/// True when it found a token and an app id (the session is then active).
bool bootstrapSession(CommandContext& ctx, BootstrapForm form);
/// Logging out, as every front end does it: the session and its values end, and the search's
/// rows go with them (they are another login's to act on). The front end forgets its cookies.
void endSession(AppState& state);
/// The service said the login has expired: marks the session expired, asks for a new login
/// (saying why) and bootstraps it. True when a session stands again.
bool renewLogin(CommandContext& ctx);

}  // namespace netdisk
