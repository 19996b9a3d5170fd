#include "cli/search_subcommand.h"

#include "cli/command_args.h"
#include "search/search_command.h"

namespace netdisk::cli {

std::optional<int> pagesOption(CliContext& cli, std::string_view command, const CommandArgs& args) {
  if (!args.values.count("--pages")) return 0;
  return wholeNumber(cli, command, "--pages", args.value("--pages"), 0, kMostSearchPages);
}

int listKeyword(CliContext& cli, const Text& keyword, int pages, bool printRows) {
  cli.progress.setPrintListed(printRows);
  const SearchResult result = searchCommand(cli.command, {keyword, pages});
  const std::size_t rows = cli.command.state.listing.size();
  cli.err << "netdisk-batch-cli: " << rows << " file(s) found ("
          << CliContext::terminal(searchEndText(result, rows)) << ")\n";
  switch (result.end) {
    case SearchEnd::Done:
    case SearchEnd::PagesLeft:
      return cli.output.failed() ? kExitFailed : kExitOk;
    case SearchEnd::PageLimit:
      cli.err << "netdisk-batch-cli: the search reached its bound of " << kMostSearchPages
              << " pages or " << kMostSearchRows << " rows: the list may be incomplete\n";
      return cli.output.failed() ? kExitFailed : kExitOk;
    case SearchEnd::LoginExpired:
      return kExitLoginExpired;
    case SearchEnd::Verification:
      return kExitVerification;
    case SearchEnd::Stopped:
      cli.err << "netdisk-batch-cli: the search was stopped: the list may be incomplete\n";
      return kExitFailed;
    case SearchEnd::PageFailed:
      cli.err << "netdisk-batch-cli: a search page kept failing: the list is incomplete\n";
      return kExitFailed;
    case SearchEnd::NotLoggedIn:
    case SearchEnd::NoKeyword:
      break;
  }
  return kExitFailed;
}

int runSearch(CliContext& cli) {
  const auto args = parseCommandArgs(cli, "search", {{"--pages"}, {"--json"}});
  if (!args) return kExitUsage;
  cli.output.setFormat(args->has("--json") ? RowFormat::Json : RowFormat::Tabs);
  const auto pages = pagesOption(cli, "search", *args);
  if (!pages) return kExitUsage;
  if (args->word->empty()) return usageError(cli, "search", "the keyword is empty");
  if (const int code = cli.openSession(); code != kExitOk) return code;
  return listKeyword(cli, *args->word, *pages, /*printRows=*/true);
}

}  // namespace netdisk::cli
