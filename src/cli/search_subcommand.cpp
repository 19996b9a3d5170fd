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

int listKeyword(CliContext& cli, const Text& keyword, const Text& pages, bool printRows) {
  cli.view.setText(Field::Keyword, keyword);
  cli.view.setText(Field::Pages, pages);
  cli.searchWatch.reset();
  searchCommand(cli.command);

  if (printRows) {
    for (const ConsoleView::Row& row : cli.view.rows()) {
      cli.out << CliContext::terminal(row[kNameColumn]) << '\t'
              << CliContext::terminal(row[kPathColumn]) << '\t'
              << CliContext::terminal(row[kStatusColumn]) << '\n';
    }
  }

  const Text status = cli.view.text(Field::Status);
  cli.err << "netdisk-batch-cli: " << cli.view.rowCount() << " file(s) found";
  if (!status.empty()) cli.err << " (" << CliContext::terminal(status) << ")";
  cli.err << '\n';
  if (const int broken = cli.searchWatch.brokenPages(); broken > 0) {
    cli.err << "netdisk-batch-cli: " << broken << " of " << cli.searchWatch.pages()
            << " search page(s) came back refused or broken: the list is incomplete\n";
    return kExitFailed;
  }
  if (cli.shell.stopRequested()) {
    cli.err << "netdisk-batch-cli: the search was stopped (Ctrl-C): the list may be incomplete\n";
    return kExitFailed;
  }
  return kExitOk;
}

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
  // The search button asks for the page count when its box is empty.
  if (pages->empty()) return usageError(cli, "--pages is empty: give the page count");

  if (const int code = cli.openSession(); code != kExitOk) return code;
  return listKeyword(cli, keyword, *pages, /*printRows=*/true);
}

}  // namespace netdisk::cli
