#pragma once

#include "cli/subcommands.h"

namespace netdisk::cli {

/// `history [--json]`: one line per recorded run, newest first.
int runHistory(CliContext& cli);
/// `undo [RUN]`: renames the rows a rename run renamed back (refused for a delete run).
int runUndo(CliContext& cli);
/// `retry [RUN]`: sends the failed rows of a run again.
int runRetry(CliContext& cli);
/// `resume [RUN]`: continues an interrupted run (the newest one without RUN).
int runResume(CliContext& cli);
/// `export [RUN]`: the rows of a run as CSV.
int runExport(CliContext& cli);

}  // namespace netdisk::cli
