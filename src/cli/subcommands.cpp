#include "cli/subcommands.h"

#include "cli/batch_subcommands.h"
#include "cli/search_subcommand.h"
#include "cli/whoami.h"
#include "text/codepage.h"

namespace netdisk::cli {

std::string CliContext::terminal(std::string_view gbk) { return codepage::gbkToUtf8(gbk); }

const std::vector<Subcommand>& subcommandTable() {
  static const std::vector<Subcommand> table = {
      {"whoami", "", "prints bdstoken, user name and app id of the session, one per line",
       &runWhoami},
      {"search", "KEYWORD --pages N",
       "lists the files whose names hold KEYWORD, as the desktop search button: N is what its "
       "pages box holds, so pages 1 to N-1 of 100 files are fetched (0 or no number: until a "
       "page brings fewer than 100 files or none); prints name<TAB>path<TAB>status per file and "
       "the count on standard error",
       &runSearch},
      {"replace", "KEYWORD --pages N --with R",
       "lists the files of KEYWORD, then replaces KEYWORD (ASCII case ignored) by R in each name",
       &runReplace},
      {"affix", "KEYWORD --pages N [--prefix P] [--suffix Q]",
       "lists the files of KEYWORD, then adds P in front of and Q behind each name; when the "
       "name's last four bytes hold a dot, those four bytes stay at the end, behind Q "
       "(a.tar.gz becomes P + a.ta + Q + r.gz)",
       &runAffix},
      {"insert", "KEYWORD --pages N --text I (--before|--after) [--exclude X]",
       "lists the files of KEYWORD, then inserts I before or after each KEYWORD in their names; "
       "names holding X (exact case) are left as they are",
       &runInsert},
      {"delete", "KEYWORD --pages N --yes",
       "lists the files of KEYWORD, then deletes them all in one task (refused without --yes)",
       &runDelete},
  };
  return table;
}

const Subcommand* findSubcommand(std::string_view name) {
  for (const Subcommand& subcommand : subcommandTable())
    if (subcommand.name == name) return &subcommand;
  return nullptr;
}

}  // namespace netdisk::cli
