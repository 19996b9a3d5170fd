#pragma once

#include "cli/command_args.h"
#include "cli/subcommands.h"
#include "search/search_command.h"

namespace netdisk::cli {

/// `search KEYWORD [--pages N] [--json]`: one line per listed file.
int runSearch(CliContext& cli);

/// Lists the files of `keyword` as the search button does (the session is open), printing the
/// rows when asked to; kExitOk when the listing may be used, else the exit code to end with
/// (the reason printed).
int listKeyword(CliContext& cli, const Text& keyword, int pages, bool printRows);

/// Lists the rows `request` asks for (a keyword's search, or a folder's tree) as listKeyword
/// does.
int listRows(CliContext& cli, const SearchRequest& request, bool printRows);

/// `list PATH [--depth N] [--json]`: one line per entry of the folder's tree.
int runList(CliContext& cli);

/// The page count of --pages (0, the default, for every page); none after a usage error (an
/// empty value too).
std::optional<int> pagesOption(CliContext& cli, std::string_view command, const CommandArgs& args);

}  // namespace netdisk::cli
