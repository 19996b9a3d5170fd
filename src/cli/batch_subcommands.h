#pragma once

#include "batch/run_book.h"
#include "cli/subcommands.h"

namespace netdisk::cli {

/// `replace KEYWORD --with R [batch options]`
int runReplace(CliContext& cli);
/// `affix KEYWORD [--prefix P] [--suffix Q] [batch options]`
int runAffix(CliContext& cli);
/// `insert KEYWORD --text I (--before|--after) [--exclude X] [batch options]`
int runInsert(CliContext& cli);
/// `rename KEYWORD (--regex P --to T [--ignore-case] [--scope S] | --case C | --rules FILE |
/// --mapping FILE)... [batch options]`
int runRename(CliContext& cli);
/// `move KEYWORD --dest DEST [rules] [batch options]`
int runMove(CliContext& cli);
/// `copy KEYWORD --dest DEST [rules] [batch options]`
int runCopy(CliContext& cli);
/// `dupes KEYWORD [--by md5|md5+name] [--keep RULE] [--yes] [--csv] [batch options]`
int runDupes(CliContext& cli);
/// `delete KEYWORD --yes [--include-folders] [batch options]`
int runDelete(CliContext& cli);

/// Prints the rows not printed yet and gives the exit code of a batch run's result.
int batchExitCode(CliContext& cli, const RunResult& result);

}  // namespace netdisk::cli
