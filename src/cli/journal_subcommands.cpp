/*
 * Implements the subcommands that work on runs recorded in cli.journalFolder. history lists them,
 * export prints one as CSV, and undo, retry and resume replay one through the shared replay
 * template. A replay parses its arguments and picks the run. It then applies the refusals the
 * record alone decides and opens the session before any request is sent. The refusal it gets back
 * and the run's results choose the exit code.
 */
#include "cli/journal_subcommands.h"

#include "batch/replays.h"
#include "batch/run_actions.h"
#include "cli/batch_subcommands.h"
#include "cli/command_args.h"
#include "journal/run_export.h"
#include "journal/run_journal.h"
#include "journal/run_reader.h"
#include "listing/words.h"
#include "web/json_text.h"

namespace netdisk::cli {
namespace {

// Which run a replay takes when none is named.
enum class Unnamed { Newest, Interrupted, ToUndo };

// The run a command names, or the one it takes without a name; none, with the reason printed
// for a name, when there is none.
std::optional<RecordedRun> namedRun(CliContext& cli, std::string_view command,
                                    const CommandArgs& args, Unnamed unnamed = Unnamed::Newest) {
  // With no word, id is empty, which leaves the choice of run to unnamed.
  const std::string id = args.word ? CliContext::terminal(*args.word) : std::string();
  // Without a name, undo takes runToUndo's choice, which may be none. This function prints nothing
  // in that case; replay does.
  if (id.empty() && unnamed == Unnamed::ToUndo) {
    const std::vector<RecordedRun> runs = listRuns(cli.journalFolder);
    const RecordedRun* run = runToUndo(runs);
    return run ? std::optional<RecordedRun>(*run) : std::nullopt;
  }
  // The third argument is true only when the unnamed choice is Interrupted.
  std::optional<RecordedRun> run = findRun(cli.journalFolder, id, unnamed == Unnamed::Interrupted);
  // Only a named run that is not found is reported here. An unnamed miss is left to the caller.
  if (!run && !id.empty()) usageError(cli, command, "no run '" + id + "' in " + cli.journalFolder);
  return run;
}

std::optional<CommandArgs> runArgs(CliContext& cli, std::string_view command, bool json,
                                   bool yes = false) {
  // No value options, and the run word is optional.
  ArgsShape shape{{}, {}, false, "run"};
  if (json) shape.flags.insert("--json");
  if (yes) shape.flags.insert("--yes");
  return parseCommandArgs(cli, command, shape);
}

// Runs a replay of a recorded run and prints its rows as the batch commands do.
template <typename Replay>
int replay(CliContext& cli, std::string_view command, Unnamed unnamed, Replay run) {
  // Every replay accepts --json and --yes.
  const auto args = runArgs(cli, command, true, /*yes=*/true);
  if (!args) return kExitUsage;
  // Agreed before any question can be asked, so the delete questions a replay asks are answered
  // yes.
  if (args->has("--yes")) cli.prompts.agreeToDelete();
  cli.output.setFormat(args->has("--json") ? RowFormat::Json : RowFormat::Tabs);
  std::optional<RecordedRun> recorded = namedRun(cli, command, *args, unnamed);
  if (!recorded) {
    // A named miss was already reported by namedRun.
    if (args->word) return kExitUsage;
    const char* none = unnamed == Unnamed::Interrupted ? "there is no interrupted run"
                       : unnamed == Unnamed::ToUndo    ? "there is no run left to undo"
                                                       : "there is no run";
    cli.err << "netdisk-batch-cli: " << command << ": " << none << " in " << cli.journalFolder
            << "\n";
    // Nothing to resume is not an error, but no run to undo or retry is.
    return unnamed == Unnamed::Interrupted ? kExitOk : kExitUsage;
  }
  // When the run was picked implicitly, it is named with its kind and start time so the user sees
  // what is replayed.
  if (!args->word)
    cli.err << "netdisk-batch-cli: " << command << ": run " << recorded->header.id << " ("
            << wordOf(recorded->header.kind) << ", " << recorded->header.started << ")\n";
  // Refusals the record alone decides come before the service is asked anything.
  const std::vector<RecordedRun> runs = listRuns(cli.journalFolder);
  const RunActions actions = actionsFor(*recorded, runs);
  // actionsFor looks at all the recorded runs, so an undo of a run another run already undid is
  // refused without contacting the service.
  if (command == "undo" && !actions.undoneBy.empty())
    return usageError(cli, command,
                      CliContext::terminal(refusalText(Refusal::AlreadyUndone, *recorded)) +
                          " (undone by run " + actions.undoneBy + "; nothing was sent)");
  // A replay that deletes (the undo of a restore, the retry or resume of a delete) asks as a
  // delete does.
  const bool deletes =
      command == "undo" ? actions.undoDeletes : recorded->header.operation == Operation::Delete;
  // Refused before openSession, so nothing reaches the service without --yes.
  if (deletes && !args->has("--yes"))
    return usageError(cli, command, "refusing to delete without --yes (nothing was sent)");
  // The session opens only after the local checks pass, and its failure code is returned as it is.
  if (const int code = cli.openSession(); code != kExitOk) return code;
  const ReplayResult result = run(*recorded);
  const auto say = [&] {
    cli.err << "netdisk-batch-cli: " << command << ": "
            << CliContext::terminal(refusalText(result.refusal, *recorded)) << "\n";
  };
  // The first three refusals mean nothing was sent and give a usage exit. The next three are
  // reported, then any batch progress still due is printed, and a damaged record turns the result
  // into a failure.
  switch (result.refusal) {
    case Refusal::OtherAccount:
    case Refusal::ForeignId:
    case Refusal::AlreadyUndone:
      say();  // nothing was sent
      return kExitUsage;
    case Refusal::Ended:
    case Refusal::NeverSent:
    case Refusal::NothingToDo:
      say();
      if (result.run.batch) cli.progress.printRest();
      return result.damagedRecord ? kExitFailed : kExitOk;
    case Refusal::None:
      break;
  }
  // The exit code comes from the batch results, and the notes below can only make it worse.
  int code = batchExitCode(cli, result.run);
  if (!result.keptFolders.empty()) {
    cli.err << "netdisk-batch-cli: " << command << ": the folders the run made stay:";
    for (const Text& folder : result.keptFolders) cli.err << ' ' << CliContext::terminal(folder);
    cli.err << "\n";
  }
  // Undo does not print totals for the whole run.
  if (command != "undo")
    cli.err << "netdisk-batch-cli: " << command << ": the whole run of " << recorded->header.id
            << ": " << CliContext::terminal(totalsText(result.wholeRun)) << "\n";
  if (result.damagedRecord) {
    cli.err << "netdisk-batch-cli: " << command << ": the record of run " << recorded->header.id
            << " is damaged (" << recorded->missingRows()
            << " row(s) of its plan could not be read): they were left as they were\n";
    // A damaged record downgrades only a success, so a worse code is kept.
    if (code == kExitOk) code = kExitFailed;
  }
  return code;
}

}  // namespace

int runHistory(CliContext& cli) {
  // Only --json is accepted. Any word is rejected just below.
  const auto args = parseCommandArgs(cli, "history", {{}, {"--json"}, false, "nothing"});
  if (!args) return kExitUsage;
  if (args->word) return usageError(cli, "history", "takes no run");
  const std::vector<RecordedRun> runs = listRuns(cli.journalFolder);
  for (const RecordedRun& run : runs) {
    const RunTotals totals = run.totals();
    // total counts every row of the run, apart from the per-state totals.
    const std::string total = std::to_string(run.rows.size());
    const std::string success = std::to_string(totals.succeeded);
    const std::string failed = std::to_string(totals.failed);
    const std::string skipped = std::to_string(totals.skipped);
    const std::string unknown = std::to_string(totals.unknown);
    const std::string account = CliContext::terminal(run.header.account);
    const std::string undoneBy = actionsFor(run, runs).undoneBy;
    // One JSON object per line. source and undoneBy are null when empty.
    if (args->has("--json")) {
      cli.out << "{\"id\":" << jsonString(run.header.id)
              << ",\"started\":" << jsonString(run.header.started)
              << ",\"account\":" << jsonString(account)
              << ",\"host\":" << jsonString(run.header.host)
              << ",\"operation\":" << jsonString(wordOf(run.header.operation))
              << ",\"kind\":" << jsonString(wordOf(run.header.kind)) << ",\"source\":"
              << (run.header.source.empty() ? "null" : jsonString(run.header.source))
              << ",\"total\":" << total << ",\"success\":" << success << ",\"failed\":" << failed
              << ",\"unknown\":" << unknown << ",\"skipped\":" << skipped
              << ",\"state\":" << jsonString(wordOf(run.state()))
              << ",\"ended\":" << (run.ended() ? "true" : "false")
              << ",\"damaged\":" << (run.damaged() ? "true" : "false")
              << ",\"damagedLines\":" << run.damagedLines
              << ",\"undoneBy\":" << (undoneBy.empty() ? "null" : jsonString(undoneBy)) << "}\n";
    } else {
      // Tab-separated. The state gets ", undone" when another run undid this one.
      cli.out << run.header.id << '\t' << run.header.started << '\t' << wordOf(run.header.kind)
              << '\t' << total << '\t' << success << '\t' << failed << '\t' << unknown << '\t'
              << skipped << '\t' << wordOf(run.state()) << (undoneBy.empty() ? "" : ", undone")
              << '\t' << account << '\t' << run.header.host << '\n';
    }
  }
  // The stream is flushed before it is tested, so a failed write gives kExitFailed.
  cli.out << std::flush;
  return cli.out ? kExitOk : kExitFailed;
}

int runUndo(CliContext& cli) {
  return replay(cli, "undo", Unnamed::ToUndo, [&](const RecordedRun& run) {
    // undo and retry get the journal folder, while resume gets only the run.
    return undoRun(cli.command, cli.journalFolder, run);
  });
}

int runRetry(CliContext& cli) {
  return replay(cli, "retry", Unnamed::Newest, [&](const RecordedRun& run) {
    return retryRun(cli.command, cli.journalFolder, run);
  });
}

int runResume(CliContext& cli) {
  return replay(cli, "resume", Unnamed::Interrupted,
                [&](const RecordedRun& run) { return resumeRun(cli.command, run); });
}

int runExport(CliContext& cli) {
  // export takes no flags.
  const auto args = runArgs(cli, "export", false);
  if (!args) return kExitUsage;
  const std::optional<RecordedRun> run = namedRun(cli, "export", *args);
  if (!run) {
    // A named miss was already reported by namedRun.
    if (!args->word) cli.err << "netdisk-batch-cli: export: there is no run\n";
    return kExitUsage;
  }
  cli.out << exportCsv(*run) << std::flush;
  // As in history, a failed write of the CSV gives kExitFailed.
  return cli.out ? kExitOk : kExitFailed;
}

}  // namespace netdisk::cli
