#pragma once

#include "batch/row_outcome.h"
#include "ports/command_context.h"

namespace netdisk {

/// The delete button: logs in instead when there is no session; else asks for confirmation,
/// deletes every listed file in one task and marks each listed row "成功" or "失败".
void deleteCommand(CommandContext& ctx, const BatchOptions& options = {});

}  // namespace netdisk
