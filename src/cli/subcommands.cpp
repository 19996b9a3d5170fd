/*
 * Holds the program's table of subcommands and finds an entry by exact name. Each entry pairs a
 * name with its --help usage and summary and the function that runs it, and that function returns
 * an ExitCode. The table is built once, on first use, as a function-local static, so
 * findSubcommand and the --help listing share the same entries in the same order.
 * CliContext::terminal converts GBK text to UTF-8 for the terminal.
 */
#include "cli/subcommands.h"

#include "cli/batch_subcommands.h"
#include "cli/journal_subcommands.h"
#include "cli/preset_subcommands.h"
#include "cli/search_subcommand.h"
#include "cli/ui_subcommand.h"
#include "cli/whoami.h"
#include "text/codepage.h"

namespace netdisk::cli {

// Every text kept as GBK passes through here before it reaches out or err, which take UTF-8;
// whoami prints its session values this way.
std::string CliContext::terminal(std::string_view gbk) { return codepage::gbkToUtf8(gbk); }

// The static is initialised on the first call, which C++11 makes thread-safe, and lives for the
// rest of the program. So the returned reference, and every pointer findSubcommand hands out,
// stays valid. Each entry holds string_views over string literals and owns nothing.
const std::vector<Subcommand>& subcommandTable() {
  // The order here is the order --help prints. A new subcommand needs a line here and a run
  // function declared in one of the headers included above. Two entries with the same name would
  // leave the later one unreachable, because findSubcommand returns the first match.
  static const std::vector<Subcommand> table = {
      {"whoami", "", "prints bdstoken, user name and app id of the session, one per line",
       &runWhoami},
      {"search", "KEYWORD [--pages N] [--json|--csv]",
       "lists the files whose names hold KEYWORD: N pages of 100 files (0, the default: every "
       "page until the service has no more); one row per file",
       &runSearch},
      {"list", "PATH [--depth N] [--json|--csv]",
       "lists the folder PATH's tree, one row per file and folder (PATH itself is not a row), "
       "breadth-first in pages of 1 000 at the service's pace: N levels (0, the default: the "
       "whole tree; 1: the folder's own entries); a folder that does not exist is an error. --csv: "
       "path,name,isdir,size,mtime,md5 (mtime in local time), UTF-8 with a byte order mark",
       &runList},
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
      {"rename", "KEYWORD RULES [BATCH OPTIONS]",
       "lists the files of KEYWORD, then renames each by a chain of rules, applied in this "
       "order: --mapping FILE (a CSV of path, new name; a first line not beginning with / is a "
       "header), --rules FILE (a JSON list of rule objects), --regex PATTERN --to TEMPLATE "
       "(every match; $1..$99, ${name}, $$; --ignore-case; --scope name|stem|extension), "
       "--case lower|upper|title (the name without its extension), or --preset NAME (a saved "
       "chain). Tokens (counters, dates, ${parent}, ${ext}) may stand in any text a rule puts "
       "into names; counters count the renamed rows in list order or by --sort",
       &runRename},
      {"move", "KEYWORD --dest DEST [RULES] [BATCH OPTIONS]",
       "lists the files of KEYWORD, then moves each into the folder DEST (an absolute path; "
       "missing folders are made first) under the name the rules give it (no rules: its own). "
       "DEST may hold ${ext}, ${parent}, ${date:FIELD:FORMAT} and a --regex rule's groups ($1, "
       "${name}) as the pattern matches the listed name; a name DEST already holds is skipped "
       "(exists), or numbered with --on-clash number",
       &runMove},
      {"copy", "KEYWORD --dest DEST [RULES] [BATCH OPTIONS]",
       "as move, but copies each into DEST and leaves it where it is; undo deletes the copies "
       "(only with --yes)",
       &runCopy},
      {"dupes",
       "KEYWORD [--by md5|md5+name] [--keep oldest|newest|shortest-path|longest-path|first] "
       "[--yes] [--json|--csv] [BATCH OPTIONS]",
       "lists the files of KEYWORD (\"\" with --in: the whole tree), groups the files that are "
       "the same (md5 and size; with md5+name also the name, ASCII case ignored) and keeps one "
       "of each group (kept; --keep, by default the oldest by mtime, ties by path): without "
       "--yes prints the groups (a group column) and how many files and bytes would go, and "
       "sends nothing; with --yes deletes the others to the recycle bin (undo restores them). "
       "Files in no group are unique; folders and files without md5 are filtered",
       &runDupes},
      {"delete", "KEYWORD --yes [--include-folders] [BATCH OPTIONS]",
       "lists the files of KEYWORD, then deletes them in tasks of at most 100 (refused without "
       "--yes); folders only with --include-folders, each with everything inside it",
       &runDelete},
      {"history", "[--json]",
       "lists the recorded runs, newest first: id, start, kind, rows, successes, failures, "
       "rows whose outcome is unknown, skipped rows, its state (ended, interrupted, unsent: it "
       "never sent anything, given-up: its resume was declined, damaged: rows are missing from "
       "its record or a damaged line leaves rows unsettled; \", undone\" once an undo took it "
       "back), the account and the service host; --json also counts the lines of its record that "
       "could not be read (damagedLines)",
       &runHistory},
      {"undo", "[RUN] [--yes] [--json]",
       "takes back a run, as a run of its own: renamed files get their old names back (each "
       "followed by its id), deleted files are restored from the recycle bin, restored files "
       "are deleted again (only with --yes); rows whose outcome was never learnt are looked up "
       "first. Without RUN: the newest run not yet undone that is not itself an undo (an undo "
       "is taken back only by its id); a run is undone once; refused for another account's run",
       &runUndo},
      {"retry", "[RUN] [--yes] [--json]",
       "sends the rows of a run that failed again, with the same new names (a delete's only "
       "with --yes); rows whose outcome was never learnt are looked up first and sent only when "
       "they were not carried out; ends with the whole run's counts",
       &runRetry},
      {"resume", "[RUN] [--yes] [--json]",
       "continues an interrupted run (the newest one without RUN; a run that never sent "
       "anything is not interrupted): its last task is asked about, rows whose outcome is "
       "unknown are looked up and sent only when they were not carried out, rows never sent "
       "are sent (a delete's only with --yes); ends with the whole run's counts",
       &runResume},
      {"ui", "[--port N] [--no-browser]",
       "serves the page, the program in a browser, on 127.0.0.1 (port N; 0, the default: any "
       "free port): prints its address (good once) as the first line and opens the default "
       "browser on it; Ctrl-C or 退出 on the page ends it (a running batch stops after the "
       "current request, recorded)",
       &runUi},
      {"presets",
       "list | show NAME | save NAME --rules FILE [--only ...] [--ext ...] | delete NAME",
       "the saved chains of rules (方案) that the window and the page share: lists them, prints "
       "one as JSON, saves one (replacing one of that name) or deletes one",
       &runPresets},
      {"export", "[RUN]",
       "prints the rows of a run as CSV (UTF-8 with a byte order mark; a cell that would begin "
       "with =, +, -, @, a tab or a CR begins with an apostrophe)",
       &runExport},
  };
  // A reference to the single static table; callers see it as const, so it cannot change while the
  // program runs.
  return table;
}

// A linear scan comparing whole names byte for byte: case matters, and a prefix such as "sea" does
// not find "search". The table holds eighteen entries, so the scan is cheap.
const Subcommand* findSubcommand(std::string_view name) {
  // The pointer returned points into the static table, so it stays valid for the program's
  // lifetime.
  for (const Subcommand& subcommand : subcommandTable())
    if (subcommand.name == name) return &subcommand;
  // Null for an unknown name, an empty one included; the caller decides how to report it.
  return nullptr;
}

}  // namespace netdisk::cli
