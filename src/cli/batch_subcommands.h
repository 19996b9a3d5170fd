#pragma once

#include "cli/subcommands.h"

namespace netdisk::cli {

/// `replace KEYWORD --pages N --with R`
int runReplace(CliContext& cli);
/// `affix KEYWORD --pages N --prefix P --suffix Q`
int runAffix(CliContext& cli);
/// `insert KEYWORD --pages N --text I (--before|--after) [--exclude X]`
int runInsert(CliContext& cli);
/// `delete KEYWORD --pages N --yes`
int runDelete(CliContext& cli);

}  // namespace netdisk::cli
