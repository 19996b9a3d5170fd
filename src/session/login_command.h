#pragma once

#include "ports/command_context.h"

namespace netdisk {

enum class BootstrapForm { Full, Short };

/// The login button: refuses a second login while the session is alive, opens the login
/// window, then the full bootstrap. True when a session stands afterwards.
bool loginCommand(CommandContext& ctx);
/// Fetches bdstoken, userName, prefetchScript and appId; the full form also sends the report.
/// True when it found a token and an app id.
bool bootstrapSession(CommandContext& ctx, BootstrapForm form);
/// The service said the login has expired: asks for a new one (saying why) and bootstraps
/// it. True when a session stands again; false leaves the session marked expired.
bool renewLogin(CommandContext& ctx);

}  // namespace netdisk
