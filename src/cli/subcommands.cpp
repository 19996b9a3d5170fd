#include "cli/subcommands.h"

#include "cli/whoami.h"
#include "text/codepage.h"

namespace netdisk::cli {

std::string CliContext::terminal(std::string_view gbk) { return codepage::gbkToUtf8(gbk); }

const std::vector<Subcommand>& subcommandTable() {
  static const std::vector<Subcommand> table = {
      {"whoami", "", "prints bdstoken, user name and app id of the session, one per line", true,
       &runWhoami},
  };
  return table;
}

const Subcommand* findSubcommand(std::string_view name) {
  for (const Subcommand& subcommand : subcommandTable())
    if (subcommand.name == name) return &subcommand;
  return nullptr;
}

}  // namespace netdisk::cli
