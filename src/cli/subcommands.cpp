#include "cli/subcommands.h"

#include "cli/batch_subcommands.h"
#include "cli/journal_subcommands.h"
#include "cli/search_subcommand.h"
#include "cli/whoami.h"
#include "text/codepage.h"

namespace netdisk::cli {

std::string CliContext::terminal(std::string_view gbk) { return codepage::gbkToUtf8(gbk); }

const std::vector<Subcommand>& subcommandTable() {
  static const std::vector<Subcommand> table = {
      {"whoami", "", "prints bdstoken, user name and app id of the session, one per line",
       &runWhoami},
      {"search", "KEYWORD [--pages N] [--json]",
       "lists the files whose names hold KEYWORD: N pages of 100 files (0, the default: every "
       "page until the service has no more); one row per file",
       &runSearch},
      {"replace", "KEYWORD --with R [BATCH OPTIONS]",
       "lists the files of KEYWORD, then replaces KEYWORD (ASCII case ignored) by R in each "
       "name (--with \"\" removes it)",
       &runReplace},
      {"affix", "KEYWORD [--prefix P] [--suffix Q] [BATCH OPTIONS]",
       "lists the files of KEYWORD, then adds P in front of each name and Q in front of its "
       "extension (the text from the last dot, when that dot is neither first nor last; else "
       "behind the whole name)",
       &runAffix},
      {"insert", "KEYWORD --text I (--before|--after) [--exclude X] [BATCH OPTIONS]",
       "lists the files of KEYWORD, then inserts I before or after each KEYWORD in their names "
       "(the occurrence kept as the name has it); names holding X (exact case) are left alone",
       &runInsert},
      {"delete", "KEYWORD --yes [--include-folders] [BATCH OPTIONS]",
       "lists the files of KEYWORD, then deletes them in tasks of at most 100 (refused without "
       "--yes); folders only with --include-folders, each with everything inside it",
       &runDelete},
      {"history", "[--json]",
       "lists the recorded runs, newest first: id, start, kind, rows, successes, failures, "
       "skipped rows, and whether the run ended or was interrupted",
       &runHistory},
      {"undo", "[RUN] [--json]",
       "renames every file that a rename run (the newest without RUN) renamed back to its old "
       "name, as a run of its own; refused for a delete run",
       &runUndo},
      {"retry", "[RUN] [--json]",
       "sends the rows of a run that failed again, with the same new names", &runRetry},
      {"resume", "[RUN] [--json]",
       "continues an interrupted run (the newest one without RUN): rows never sent are sent, a "
       "row whose outcome is unknown is looked for first and sent only if the file still has "
       "its old name",
       &runResume},
      {"export", "[RUN]", "prints the rows of a run as CSV (UTF-8 with a byte order mark)",
       &runExport},
  };
  return table;
}

const Subcommand* findSubcommand(std::string_view name) {
  for (const Subcommand& subcommand : subcommandTable())
    if (subcommand.name == name) return &subcommand;
  return nullptr;
}

}  // namespace netdisk::cli
