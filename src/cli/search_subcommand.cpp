/*
 * Carries out the `search` and `list` subcommands. Each parses its options, sets the row format,
 * opens the session and then goes through listRows, which runs searchCommand and turns how the
 * search ended into an exit code and a message on the error stream. Rows are printed through
 * cli.progress as they are listed, in the format chosen. pagesOption and listKeyword are exported
 * for other commands that search by keyword.
 */
#include "cli/search_subcommand.h"

#include "cli/command_args.h"
#include "search/search_command.h"

namespace netdisk::cli {

std::optional<int> pagesOption(CliContext& cli, std::string_view command, const CommandArgs& args) {
  // Without --pages the value is 0; with it, a whole number from 0 to kMostSearchPages.
  if (!args.values.count("--pages")) return 0;
  return wholeNumber(cli, command, "--pages", args.value("--pages"), 0, kMostSearchPages);
}

int listKeyword(CliContext& cli, const Text& keyword, int pages, bool printRows) {
  SearchRequest request;
  request.keyword = keyword;
  request.pages = pages;
  return listRows(cli, request, printRows);
}

int listRows(CliContext& cli, const SearchRequest& request, bool printRows) {
  // Set before the search so that rows are printed as they arrive, not afterwards.
  cli.progress.setPrintListed(printRows);
  const SearchResult result = searchCommand(cli.command, request);
  // The count is taken from the listing after the search, so it holds what was listed even when
  // the search ended early.
  const std::size_t rows = cli.command.state.listing.size();
  cli.err << "netdisk-batch-cli: " << rows << " file(s) found ("
          << CliContext::terminal(searchEndText(result, rows)) << ")\n";
  switch (result.end) {
    case SearchEnd::Done:
    case SearchEnd::PagesLeft:
      // A failed write of the rows turns a finished search into a failure.
      return cli.output.failed() ? kExitFailed : kExitOk;
    case SearchEnd::PageLimit:
      // A search that hit its bound still succeeds, with a warning that rows may be missing.
      cli.err << "netdisk-batch-cli: the search reached its bound of " << kMostSearchPages
              << " pages or " << kMostSearchRows << " rows: the list may be incomplete\n";
      return cli.output.failed() ? kExitFailed : kExitOk;
    // An expired login and a verification demand have their own exit codes.
    case SearchEnd::LoginExpired:
      return kExitLoginExpired;
    case SearchEnd::Verification:
      return kExitVerification;
    case SearchEnd::Stopped:
      cli.err << "netdisk-batch-cli: the search was stopped: the list may be incomplete\n";
      return kExitFailed;
    case SearchEnd::PageFailed:
      cli.err << "netdisk-batch-cli: a " << (request.folder.empty() ? "search" : "folder")
              << " page kept failing: the list is incomplete\n";
      return kExitFailed;
    case SearchEnd::NoFolder:
      cli.err << "netdisk-batch-cli: the folder '" << CliContext::terminal(request.folder)
              << "' does not exist\n";
      return kExitFailed;
    // These two fall through to kExitFailed after the switch.
    case SearchEnd::NotLoggedIn:
    case SearchEnd::NoKeyword:
      break;
  }
  return kExitFailed;
}

namespace {

// --json or --csv (not both) for a listing's rows; false after a usage error.
bool setListFormat(CliContext& cli, std::string_view command, const CommandArgs& args) {
  // Asking for both formats is a usage error.
  if (args.has("--json") && args.has("--csv")) {
    usageError(cli, command, "--json and --csv: choose one");
    return false;
  }
  // setFormat writes the CSV header at once, so it must run before any row is printed.
  cli.output.setFormat(args.has("--json")  ? RowFormat::Json
                       : args.has("--csv") ? RowFormat::Csv
                                           : RowFormat::Tabs);
  return true;
}

}  // namespace

int runSearch(CliContext& cli) {
  const auto args = parseCommandArgs(cli, "search", {{"--pages"}, {"--json", "--csv"}});
  if (!args) return kExitUsage;
  if (!setListFormat(cli, "search", *args)) return kExitUsage;
  const auto pages = pagesOption(cli, "search", *args);
  if (!pages) return kExitUsage;
  // An empty keyword is refused before the session is opened.
  if (args->word->empty()) return usageError(cli, "search", "the keyword is empty");
  // The session is opened only after every option is valid.
  if (const int code = cli.openSession(); code != kExitOk) return code;
  return listKeyword(cli, *args->word, *pages, /*printRows=*/true);
}

int runList(CliContext& cli) {
  const auto args =
      parseCommandArgs(cli, "list", {{"--depth"}, {"--json", "--csv"}, true, "folder"});
  if (!args) return kExitUsage;
  SearchRequest request;
  request.folder = *args->word;
  // The folder must begin with '/'; an empty folder is refused the same way.
  if (request.folder.empty() || request.folder.front() != '/')
    return usageError(cli, "list", "the folder must be an absolute path (it begins with /)");
  if (args->values.count("--depth")) {
    // --depth takes a whole number from 0 to 1000; without it the request keeps its default depth.
    const auto depth = wholeNumber(cli, "list", "--depth", args->value("--depth"), 0, 1000);
    if (!depth) return kExitUsage;
    request.depth = *depth;
  }
  if (!setListFormat(cli, "list", *args)) return kExitUsage;
  if (const int code = cli.openSession(); code != kExitOk) return code;
  return listRows(cli, request, /*printRows=*/true);
}

}  // namespace netdisk::cli
