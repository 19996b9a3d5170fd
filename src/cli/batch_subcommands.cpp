/*
 * Runs the batch subcommands replace, affix, insert, rename, move, copy, dupes and delete. Each
 * run function parses its own options on top of the shared batch shape and builds a request. It
 * then hands the request to rename or place, or, for dupes and delete, calls prepare directly.
 * Every option is checked before prepare opens the session and lists the rows, so a usage error
 * sends nothing. The listing in cli.command.state is the state they share: prepare fills it and
 * marks the selection, and the planners and batch commands read it. After prepare, a --dry-run
 * goes to printPlan, while a real run goes through a batch command whose RunResult batchExitCode
 * turns into the exit code.
 */
#include "cli/batch_subcommands.h"

#include <algorithm>
#include <sstream>
#include <unordered_set>

#include "batch/batch_commands.h"
#include "batch/destinations.h"
#include "batch/run_book.h"
#include "cli/command_args.h"
#include "cli/preset_subcommands.h"
#include "cli/rule_options.h"
#include "cli/search_subcommand.h"
#include "journal/run_journal.h"
#include "plan/dest_template.h"
#include "plan/name_order.h"
#include "plan/rule_chain.h"
#include "plan/rule_words.h"
#include "text/codepage.h"

namespace netdisk::cli {
namespace {

// The options every batch subcommand takes, and those of its own.
ArgsShape batchShape(std::set<std::string> values, std::set<std::string> flags) {
  // The subcommand's own option names are merged into the shared set; std::set ignores a name
  // inserted twice.
  values.insert({"--pages", "--paths-from", "--per-task", "--only", "--ext", "--in", "--newer",
                 "--older", "--min-size", "--max-size"});
  flags.insert({"--json", "--dry-run"});
  return {std::move(values), std::move(flags)};
}

// The options of the commands that give names: those of every batch, the order the counter
// numbers the rows in, and what a name clash does.
ArgsShape namingShape(std::set<std::string> values, std::set<std::string> flags) {
  values.insert({"--sort", "--on-clash"});
  flags.insert("--desc");
  // Builds on batchShape, so every naming command also accepts all the batch options.
  return batchShape(std::move(values), std::move(flags));
}

// A --paths-from file is read whole: at most this many bytes.
constexpr std::size_t kMostPathsBytes = 16 * 1024 * 1024;

// The paths a --paths-from file names (UTF-8 lines, converted); none (a usage error printed)
// when the file is not a readable regular file of at most 16 MiB.
std::optional<std::unordered_set<Text>> pathsFromFile(CliContext& cli, std::string_view command,
                                                      const std::string& file) {
  const std::optional<std::string> text =
      readOptionFile(cli, command, "--paths-from", file, kMostPathsBytes);
  if (!text) return std::nullopt;
  std::unordered_set<Text> paths;
  std::istringstream in(*text);
  for (std::string line; std::getline(in, line);) {
    // Stripping a trailing CR lets files with CRLF line ends match; blank lines are dropped rather
    // than naming an empty path.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines are converted to GBK to compare with the listed paths, as the service's names are kept
    // in GBK; the set folds repeated lines into one.
    if (!line.empty()) paths.insert(codepage::utf8ToGbk(line));
  }
  return paths;
}

// Leaves selected only the rows whose paths are in `paths`, and counts on the error stream
// the paths that name no listed row.
void selectPaths(CliContext& cli, const std::unordered_set<Text>& paths) {
  Listing& listing = cli.command.state.listing;
  std::size_t matched = 0;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    // Every row is set, not only the chosen ones, so a row selected before but absent from the
    // file ends up unselected.
    const bool chosen = paths.count(listing.row(i).path) > 0;
    listing.select(i, chosen);
    matched += chosen ? 1 : 0;
  }
  // For example, a file of 5 distinct paths of which 3 match listed rows prints "2 line(s) name no
  // listed row".
  if (matched < paths.size())
    cli.err << "netdisk-batch-cli: --paths-from: " << paths.size() - matched
            << " line(s) name no listed row\n";
}

// Prints the plan: rows to send "waiting", the others "skipped".
int printPlan(CliContext& cli, Plan plan) {
  // The Batch is given the current listing and a run built by plannedRun from the plan, so
  // progress prints each row as it would for a real batch while nothing is sent.
  auto batch = std::make_shared<Batch>();
  batch->listing = cli.command.state.listing;
  batch->plan = std::move(plan);
  batch->run = plannedRun(batch->plan);
  cli.progress.batchStarted(batch);
  cli.progress.printRest();
  cli.err << "netdisk-batch-cli: dry run: nothing was sent\n";
  // Only a failed output write makes a dry run fail; skipped rows in the plan do not.
  return cli.output.failed() ? kExitFailed : kExitOk;
}

// Opens the session, lists the keyword's files and applies the selection; kExitOk when the
// batch may begin, else the exit code to end with (nothing has been changed).
int prepare(CliContext& cli, std::string_view command, const CommandArgs& args) {
  // Set first so that every row this command prints uses the format; dupes later overrides it with
  // GroupCsv for --csv.
  cli.output.setFormat(args.has("--json") ? RowFormat::Json : RowFormat::Tabs);
  // Everything the command line says is checked before the service is asked anything.
  const auto pages = pagesOption(cli, command, args);
  if (!pages) return kExitUsage;
  // In a folder's tree the keyword narrows the names; "" keeps every row.
  const bool inFolder = args.values.count("--in") > 0;
  // rfind with position 0 only looks at the first character, making it a starts-with test:
  // "/music" passes, "music" fails.
  if (inFolder && args.value("--in").rfind('/', 0) != 0)
    return usageError(cli, command, "--in: the folder must be an absolute path (it begins with /)");
  // An empty keyword is accepted only with --in, where it keeps every row of the folder's tree.
  if (args.word->empty() && !inFolder) return usageError(cli, command, "the keyword is empty");
  std::optional<std::unordered_set<Text>> paths;
  if (args.values.count("--paths-from")) {
    paths = pathsFromFile(cli, command, CliContext::terminal(args.value("--paths-from")));
    if (!paths) return kExitUsage;
  }
  // Without a journal folder a real run could not be recorded, so it is refused before the session
  // opens; a dry run sends nothing and needs no record.
  if (cli.journalFolder.empty() && !args.has("--dry-run")) {
    cli.err << "netdisk-batch-cli: the run's record could not be written ("
            << noJournalFolderReason() << "); nothing was sent\n";
    return kExitRecord;
  }
  if (const int code = cli.openSession(); code != kExitOk) return code;
  SearchRequest listing;
  listing.keyword = *args.word;
  listing.pages = *pages;
  if (inFolder) listing.folder = args.value("--in");
  // With printRows false the rows are gathered silently; the plan or the batch's progress prints
  // them later.
  if (const int code = listRows(cli, listing, /*printRows=*/false); code != kExitOk) {
    cli.err << "netdisk-batch-cli: the batch was not started; no file was changed\n";
    return code;
  }
  // The selection must come after listing, because it matches the file's paths against the rows
  // just listed.
  if (paths) selectPaths(cli, *paths);
  return kExitOk;
}

// Reads the options every naming command shares into `request`: files per task, the filter
// (over a preset's), the order, what a clash does, the rules checked. kExitOk, or the usage
// error's code.
int readNaming(CliContext& cli, std::string_view command, const CommandArgs& args,
               RenameRequest& request) {
  // The default is 100, and wholeNumber bounds the value to 1 through 100, so --per-task 0 or 101
  // is a usage error.
  const auto perTask =
      wholeNumber(cli, command, "--per-task", args.value("--per-task", "100"), 1, 100);
  if (!perTask) return kExitUsage;
  request.perTask = *perTask;
  std::optional<Filter> filter = filterOption(cli, command, args);
  if (!filter) return kExitUsage;
  // A preset's filter holds where the command line gives none.
  if (!args.values.count("--only")) filter->only = request.filter.only;
  if (!args.values.count("--ext")) filter->extensions = request.filter.extensions;
  request.filter = *filter;
  if (args.values.count("--sort")) {
    const std::optional<NameOrder> order = fromWord<NameOrder>(args.value("--sort"));
    // List and Shown are NameOrder values that --sort does not accept; they get the same error as
    // an unknown word.
    if (!order || *order == NameOrder::List || *order == NameOrder::Shown)
      return usageError(cli, command,
                        "--sort: '" + CliContext::terminal(args.value("--sort")) +
                            "' is not one of " + wordList<NameOrder>());
    request.order = *order;
  } else if (args.has("--desc")) {
    return usageError(cli, command, "--desc goes with --sort");
  }
  request.descending = args.has("--desc");
  if (args.values.count("--on-clash")) {
    const std::optional<OnClash> clash = fromWord<OnClash>(args.value("--on-clash"));
    if (!clash)
      return usageError(cli, command,
                        "--on-clash: '" + CliContext::terminal(args.value("--on-clash")) +
                            "' is not one of skip, number");
    request.onClash = *clash;
  }
  // Every rule must be usable before anything is listed or sent.
  RuleError error;
  // The built chain is not kept; only the check matters here, and it runs before prepare, so a bad
  // rule ends the command before any request.
  if (!RuleChain::make(request.rules, error)) return usageError(cli, command, ruleErrorText(error));
  return kExitOk;
}

// The shared tail of replace, affix, insert and rename. It reads the naming options over the
// request the caller built, then lists and selects rows and orders the counter. Last, it either
// prints the plan or runs the batch.
int rename(CliContext& cli, std::string_view command, const CommandArgs& args,
           RenameRequest request) {
  if (const int code = readNaming(cli, command, args, request); code != kExitOk) return code;
  if (const int code = prepare(cli, command, args); code != kExitOk) return code;
  // The counter order is computed only for a --sort order, and only after prepare, because it
  // ranks the rows just listed; with List the counter follows the listing as it is.
  if (request.order != NameOrder::List)
    request.counterOrder =
        rowsInOrder(cli.command.state.listing, request.order, request.descending);
  reportUnlistedMappings(cli, request.rules);
  if (args.has("--dry-run")) return printPlan(cli, planRename(cli.command.state.listing, request));
  return batchExitCode(cli, renameCommand(cli.command, request, cli.journalFolder));
}

// A move or a copy: DEST checked with the rules before anything is listed; the destination
// folders are listed before the plan (a dry run lists them too, and makes none).
int place(CliContext& cli, std::string_view command, const CommandArgs& args,
          PlaceRequest request) {
  if (const int code = readNaming(cli, command, args, request.naming); code != kExitOk) return code;
  if (!args.values.count("--dest")) return usageError(cli, command, "--dest is required");
  request.dest = args.value("--dest");
  // The check is the same starts-with test as --in: "/backup" passes, "backup" fails.
  if (request.dest.rfind('/', 0) != 0)
    return usageError(cli, command,
                      "--dest: the folder must be an absolute path (it begins with /)");
  RuleError error;
  // DEST is checked together with the naming rules and, like them, before prepare opens the
  // session.
  if (!DestTemplate::make(request.dest, request.naming.rules, error))
    return usageError(cli, command, ruleErrorText(error));
  if (const int code = prepare(cli, command, args); code != kExitOk) return code;
  RenameRequest& naming = request.naming;
  if (naming.order != NameOrder::List)
    naming.counterOrder = rowsInOrder(cli.command.state.listing, naming.order, naming.descending);
  reportUnlistedMappings(cli, naming.rules);
  if (args.has("--dry-run")) {
    const Listing& listing = cli.command.state.listing;
    // The first plan only finds the destination folders the rows go to. Those folders are listed
    // into request.folders, and the plan that is printed is made again with them known. When the
    // first plan has a rule error, no folder is listed.
    const Plan first = planPlace(listing, request);
    if (!first.ruleError)
      request.folders = listDestinations(cli.command, destFolders(first), listing);
    return printPlan(cli, planPlace(listing, request));
  }
  return batchExitCode(cli, placeCommand(cli.command, std::move(request), cli.journalFolder));
}

// move and copy: the rename's rule options (none: the names stay), a preset, and --dest.
int runPlace(CliContext& cli, std::string_view command, Operation operation) {
  // The rule options are the same as rename's, plus --dest and the preset.
  const auto args = parseCommandArgs(cli, command,
                                     namingShape({"--dest", "--regex", "--to", "--scope", "--case",
                                                  "--rules", "--mapping", "--preset"},
                                                 {"--ignore-case"}));
  if (!args) return kExitUsage;
  PlaceRequest request;
  request.operation = operation;
  if (args->values.count("--preset")) {
    // A preset supplies the whole rule chain, so any option that would add rules is refused
    // alongside it.
    for (const char* option : {"--regex", "--to", "--case", "--rules", "--mapping"})
      if (args->values.count(option))
        return usageError(cli, command, std::string("--preset and ") + option + " do not mix");
    // namedPreset sets code when it gives no preset, and that code is returned as it is.
    int code = kExitOk;
    std::optional<Preset> preset =
        namedPreset(cli, command, CliContext::terminal(args->value("--preset")), code);
    if (!preset) return code;
    if (!preset->error.empty()) return usageError(cli, command, preset->error);
    request.naming.rules = std::move(preset->rules);
    request.naming.filter = preset->filter;
    // Unlike rename, a preset with no rule is accepted here: a move or copy without rules keeps
    // the names.
    return place(cli, command, *args, std::move(request));
  }
  // With required set to false, a move or copy given no rule option gets an empty rule list and
  // keeps every name.
  std::optional<std::vector<Rule>> rules = renameRules(cli, *args, command, /*required=*/false);
  if (!rules) return kExitUsage;
  request.naming.rules = std::move(*rules);
  return place(cli, command, *args, std::move(request));
}

}  // namespace

int runMove(CliContext& cli) { return runPlace(cli, "move", Operation::Move); }

int runCopy(CliContext& cli) { return runPlace(cli, "copy", Operation::Copy); }

int batchExitCode(CliContext& cli, const RunResult& result) {
  // The rows not printed yet come first, so the closing note follows them on the error stream.
  cli.progress.printRest();
  const RunTotals& totals = result.totals;
  // The rows that reached a verdict, used in the notes: for example, 40 succeeded, 2 failed and 1
  // unknown gives "after 43 row(s) were sent".
  const std::size_t decided = totals.succeeded + totals.failed + totals.unknown;
  switch (result.end) {
    case RunEnd::LoginExpired:
      cli.err << "netdisk-batch-cli: the login expired after " << decided
              << " row(s) were sent; the rows left are skipped with errno -6 (resume sends "
                 "them)\n";
      return kExitLoginExpired;
    case RunEnd::Verification:
      // No note is printed for a verification; only the exit code tells it.
      return kExitVerification;
    case RunEnd::Stopped:
      cli.err << "netdisk-batch-cli: stopped after " << decided << " row(s) were sent\n";
      return kExitFailed;
    case RunEnd::RecordFailed:
      cli.err << "netdisk-batch-cli: the run's record could not be written in " << cli.journalFolder
              << " (" << result.recordError << "); "
              << (decided == 0 ? "nothing was sent" : "the run stopped before its next request")
              << "\n";
      return kExitRecord;
    case RunEnd::Finished:
    // NotStarted falls through and is judged by its totals, like a finished run.
    case RunEnd::NotStarted:
      break;
  }
  // A failed output write outranks the totals.
  if (cli.output.failed()) return kExitFailed;
  if (totals.unknown > 0)
    cli.err << "netdisk-batch-cli: " << totals.unknown
            << " row(s) whose outcome is unknown: retry looks them up and sends only those not "
               "carried out\n";
  // Only failed and unknown rows count: 98 succeeded and 2 unknown ends kExitFailed, while 100
  // succeeded ends kExitOk.
  return totals.failed + totals.unknown > 0 ? kExitFailed : kExitOk;
}

int runReplace(CliContext& cli) {
  const auto args = parseCommandArgs(cli, "replace", namingShape({"--with"}, {}));
  if (!args) return kExitUsage;
  // Only the presence of --with is checked, so an empty value passes.
  if (!args->values.count("--with")) return usageError(cli, "replace", "--with is required");
  return rename(cli, "replace", *args, replaceRequest(*args->word, args->value("--with")));
}

int runAffix(CliContext& cli) {
  const auto args = parseCommandArgs(cli, "affix", namingShape({"--prefix", "--suffix"}, {}));
  if (!args) return kExitUsage;
  // Either one alone is enough.
  if (!args->values.count("--prefix") && !args->values.count("--suffix"))
    return usageError(cli, "affix", "give --prefix, --suffix or both");
  return rename(cli, "affix", *args,
                affixRequest(args->value("--prefix"), args->value("--suffix")));
}

int runInsert(CliContext& cli) {
  const auto args = parseCommandArgs(cli, "insert",
                                     namingShape({"--text", "--exclude"}, {"--before", "--after"}));
  if (!args) return kExitUsage;
  if (!args->values.count("--text")) return usageError(cli, "insert", "--text is required");
  // Equal presence means both or neither, and both cases are refused.
  if (args->has("--before") == args->has("--after"))
    return usageError(cli, "insert", "give exactly one of --before and --after");
  return rename(
      cli, "insert", *args,
      insertRequest(*args->word, args->value("--text"), args->value("--exclude"),
                    args->has("--before") ? InsertPosition::Before : InsertPosition::After));
}

int runRename(CliContext& cli) {
  const auto args = parseCommandArgs(
      cli, "rename",
      namingShape({"--regex", "--to", "--scope", "--case", "--rules", "--mapping", "--preset"},
                  {"--ignore-case"}));
  if (!args) return kExitUsage;
  RenameRequest request;
  if (args->values.count("--preset")) {
    for (const char* option : {"--regex", "--to", "--case", "--rules", "--mapping"})
      if (args->values.count(option))
        return usageError(cli, "rename", std::string("--preset and ") + option + " do not mix");
    int code = kExitOk;
    std::optional<Preset> preset =
        namedPreset(cli, "rename", CliContext::terminal(args->value("--preset")), code);
    if (!preset) return code;
    if (!preset->error.empty()) return usageError(cli, "rename", preset->error);
    // A rename needs at least one rule, so an empty preset is refused here, unlike in move and
    // copy.
    if (preset->rules.empty())
      return usageError(cli, "rename", "preset '" + preset->name + "' holds no rule");
    request.rules = std::move(preset->rules);
    request.filter = preset->filter;
    return rename(cli, "rename", *args, std::move(request));
  }
  std::optional<std::vector<Rule>> rules = renameRules(cli, *args);
  if (!rules) return kExitUsage;
  request.rules = std::move(*rules);
  return rename(cli, "rename", *args, std::move(request));
}

int runDupes(CliContext& cli) {
  const auto args =
      parseCommandArgs(cli, "dupes", batchShape({"--by", "--keep"}, {"--yes", "--csv"}));
  if (!args) return kExitUsage;
  // Deletes go a fixed 100 to a task, so --per-task is refused rather than ignored.
  if (args->values.count("--per-task"))
    return usageError(cli, "dupes", "--per-task applies to renames; deletes go 100 a task");
  if (args->has("--json") && args->has("--csv"))
    return usageError(cli, "dupes", "--json and --csv do not mix");
  DupesRequest request;
  const std::string by = args->value("--by", "md5");
  if (by != "md5" && by != "md5+name")
    return usageError(cli, "dupes",
                      "--by: '" + CliContext::terminal(by) + "' is not one of md5, md5+name");
  // Only the two words checked above reach this line, so any other value has already ended in a
  // usage error.
  request.by = by == "md5" ? DupesKey::Md5 : DupesKey::Md5Name;
  const std::string keep = args->value("--keep", "oldest");
  // Each --keep word maps to its rule, and the error text below lists the words in the same order.
  const std::vector<std::pair<std::string, KeepRule>> rules = {
      {"oldest", KeepRule::Oldest},
      {"newest", KeepRule::Newest},
      {"shortest-path", KeepRule::ShortestPath},
      {"longest-path", KeepRule::LongestPath},
      {"first", KeepRule::First}};
  const auto rule = std::find_if(rules.begin(), rules.end(),
                                 [&](const auto& known) { return known.first == keep; });
  if (rule == rules.end())
    return usageError(cli, "dupes",
                      "--keep: '" + CliContext::terminal(keep) +
                          "' is not one of oldest, newest, shortest-path, longest-path, first");
  request.keep = rule->second;
  const std::optional<Filter> filter = filterOption(cli, "dupes", *args);
  if (!filter) return kExitUsage;
  request.filter = *filter;
  if (const int code = prepare(cli, "dupes", *args); code != kExitOk) return code;
  // Applied after prepare, it overrides the Tabs format set there; --json cannot be present, as it
  // was refused with --csv.
  if (args->has("--csv")) cli.output.setFormat(RowFormat::GroupCsv);
  // --dry-run wins over --yes: with both, only the groups are printed.
  if (!args->has("--yes") || args->has("--dry-run")) {
    // Without --yes the groups are printed and nothing is sent.
    const Plan plan = planDupes(cli.command.state.listing, request);
    // The bytes the planned deletes would free, reported after the plan's rows together with the
    // file and group counts.
    const std::int64_t bytes = bytesFreed(cli.command.state.listing, plan);
    const int code = printPlan(cli, plan);
    cli.err << "netdisk-batch-cli: dupes: " << plan.order.size() << " file(s) in " << plan.groups
            << " group(s) would go to the recycle bin, " << bytes
            << " byte(s); give --yes to delete them\n";
    return code;
  }
  // Reached only with --yes, no --dry-run, and the rows listed, just before the batch is sent.
  cli.prompts.agreeToDelete();
  return batchExitCode(cli, dupesCommand(cli.command, request, cli.journalFolder));
}

int runDelete(CliContext& cli) {
  const auto args = parseCommandArgs(cli, "delete", batchShape({}, {"--yes", "--include-folders"}));
  if (!args) return kExitUsage;
  if (args->values.count("--per-task"))
    return usageError(cli, "delete", "--per-task applies to renames; deletes go 100 a task");
  // A dry run needs no --yes, since it sends nothing.
  if (!args->has("--yes") && !args->has("--dry-run"))
    return usageError(cli, "delete", "refusing to delete without --yes (nothing was sent)");
  const std::optional<Filter> filter = filterOption(cli, "delete", *args);
  if (!filter) return kExitUsage;
  const DeleteRequest request{args->has("--include-folders"), *filter};
  if (const int code = prepare(cli, "delete", *args); code != kExitOk) return code;
  if (args->has("--dry-run")) return printPlan(cli, planDelete(cli.command.state.listing, request));
  cli.prompts.agreeToDelete();
  return batchExitCode(cli, deleteCommand(cli.command, request, cli.journalFolder));
}

}  // namespace netdisk::cli
