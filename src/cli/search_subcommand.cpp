#include "cli/search_subcommand.h"

#include <optional>
#include <string>

#include "search/search_command.h"

namespace netdisk::cli {
namespace {

constexpr std::string_view kName = "netdisk-batch-cli: search: ";

int usageError(CliContext& cli, const std::string& why) {
  cli.err << kName << why << "\nTry 'netdisk-batch-cli --help'.\n";
  return kExitUsage;
}

}  // namespace

int runSearch(CliContext& cli) {
  Text keyword;
  std::optional<Text> pages;
  bool haveKeyword = false;
  for (size_t i = 0; i < cli.args.size(); ++i) {
    const Text& arg = cli.args[i];
    if (arg == "--pages") {
      if (i + 1 >= cli.args.size()) return usageError(cli, "--pages needs a value");
      pages = cli.args[++i];
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      return usageError(cli, "unknown option '" + CliContext::terminal(arg) + "'");
    } else if (haveKeyword) {
      return usageError(cli, "more than one keyword ('" + CliContext::terminal(arg) + "')");
    } else {
      keyword = arg;
      haveKeyword = true;
    }
  }
  if (!haveKeyword) return usageError(cli, "no keyword given");
  if (!pages) return usageError(cli, "--pages is required");

  cli.view.setText(Field::Keyword, keyword);
  cli.view.setText(Field::Pages, *pages);
  searchCommand(cli.command);

  for (const ConsoleView::Row& row : cli.view.rows()) {
    cli.out << CliContext::terminal(row[kNameColumn]) << '\t'
            << CliContext::terminal(row[kPathColumn]) << '\t'
            << CliContext::terminal(row[kStatusColumn]) << '\n';
  }
  const Text status = cli.view.text(Field::Status);
  cli.err << "netdisk-batch-cli: " << cli.view.rowCount() << " file(s) found";
  if (!status.empty()) cli.err << " (" << CliContext::terminal(status) << ")";
  cli.err << '\n';
  if (pages->empty()) return kExitUsage;  // the command asked for the page count
  return cli.shell.stopRequested() ? kExitFailed : kExitOk;
}

}  // namespace netdisk::cli
