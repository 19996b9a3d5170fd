#pragma once

#include "ports/command_context.h"

namespace netdisk {

enum class BootstrapForm { Full, Short };

/// The login button: refuses a second login, opens the login window, then the full bootstrap.
void loginCommand(CommandContext& ctx);
/// Fetches bdstoken, userName, prefetchScript and appId; the full form also sends the report.
void bootstrapSession(CommandContext& ctx, BootstrapForm form);

}  // namespace netdisk
