#include "cli/journal_subcommands.h"

#include "batch/replays.h"
#include "cli/batch_subcommands.h"
#include "cli/command_args.h"
#include "journal/run_export.h"
#include "journal/run_journal.h"
#include "journal/run_reader.h"
#include "listing/words.h"
#include "web/json_text.h"

namespace netdisk::cli {
namespace {

// The run a command names (or the newest one); none, with the reason printed, when there is none.
std::optional<RecordedRun> namedRun(CliContext& cli, std::string_view command,
                                    const CommandArgs& args, bool interruptedOnly = false) {
  const std::string id = args.word ? CliContext::terminal(*args.word) : std::string();
  std::optional<RecordedRun> run = findRun(cli.journalFolder, id, interruptedOnly);
  if (!run && !id.empty()) usageError(cli, command, "no run '" + id + "' in " + cli.journalFolder);
  return run;
}

std::optional<CommandArgs> runArgs(CliContext& cli, std::string_view command, bool json) {
  ArgsShape shape{{}, {}, false, "run"};
  if (json) shape.flags.insert("--json");
  return parseCommandArgs(cli, command, shape);
}

// Runs a replay of a recorded run and prints its rows as the batch commands do.
template <typename Replay>
int replay(CliContext& cli, std::string_view command, bool interruptedOnly, Replay run) {
  const auto args = runArgs(cli, command, true);
  if (!args) return kExitUsage;
  cli.output.setFormat(args->has("--json") ? RowFormat::Json : RowFormat::Tabs);
  std::optional<RecordedRun> recorded = namedRun(cli, command, *args, interruptedOnly);
  if (!recorded) {
    if (args->word) return kExitUsage;
    cli.err << "netdisk-batch-cli: " << command << ": there is no "
            << (interruptedOnly ? "interrupted run" : "run") << " in " << cli.journalFolder << "\n";
    return interruptedOnly ? kExitOk : kExitUsage;
  }
  if (const int code = cli.openSession(); code != kExitOk) return code;
  const ReplayResult result = run(*recorded);
  const auto say = [&] {
    cli.err << "netdisk-batch-cli: " << command << ": "
            << CliContext::terminal(refusalText(result.refusal, *recorded)) << "\n";
  };
  switch (result.refusal) {
    case Refusal::OtherAccount:
    case Refusal::ForeignId:
      say();  // nothing was sent
      return kExitUsage;
    case Refusal::Ended:
    case Refusal::NothingToDo:
      say();
      if (result.run.batch) cli.progress.printRest();
      return result.damagedRecord ? kExitFailed : kExitOk;
    case Refusal::None:
      break;
  }
  int code = batchExitCode(cli, result.run);
  if (result.damagedRecord) {
    cli.err << "netdisk-batch-cli: " << command << ": the record of run " << recorded->header.id
            << " is damaged (" << recorded->damagedLines
            << " line(s) could not be read): rows those lines held may have been left as they "
               "were\n";
    if (code == kExitOk) code = kExitFailed;
  }
  return code;
}

// A run's state word in the history: ended, interrupted, or damaged.
const char* stateWord(const RecordedRun& run) {
  if (run.damaged()) return "damaged";
  return run.ended() ? "ended" : "interrupted";
}

}  // namespace

int runHistory(CliContext& cli) {
  const auto args = parseCommandArgs(cli, "history", {{}, {"--json"}, false, "nothing"});
  if (!args) return kExitUsage;
  if (args->word) return usageError(cli, "history", "takes no run");
  for (const RecordedRun& run : listRuns(cli.journalFolder)) {
    const std::string total = std::to_string(run.rows.size());
    const std::string success = std::to_string(run.count(RowStatus::Success));
    const std::string failed = std::to_string(run.count(RowStatus::Failed));
    const std::string skipped = std::to_string(run.count(RowStatus::Skipped));
    const std::string unknown = std::to_string(run.count(RowStatus::Unknown));
    const std::string account = CliContext::terminal(run.header.account);
    if (args->has("--json")) {
      cli.out << "{\"id\":" << jsonString(run.header.id)
              << ",\"started\":" << jsonString(run.header.started)
              << ",\"account\":" << jsonString(account)
              << ",\"host\":" << jsonString(run.header.host)
              << ",\"operation\":" << jsonString(wordOf(run.header.operation))
              << ",\"kind\":" << jsonString(run.header.kind) << ",\"total\":" << total
              << ",\"success\":" << success << ",\"failed\":" << failed
              << ",\"unknown\":" << unknown << ",\"skipped\":" << skipped
              << ",\"ended\":" << (run.ended() ? "true" : "false")
              << ",\"damaged\":" << (run.damaged() ? "true" : "false") << "}\n";
    } else {
      cli.out << run.header.id << '\t' << run.header.started << '\t' << run.header.kind << '\t'
              << total << '\t' << success << '\t' << failed << '\t' << unknown << '\t' << skipped
              << '\t' << stateWord(run) << '\t' << account << '\t' << run.header.host << '\n';
    }
  }
  cli.out << std::flush;
  return cli.out ? kExitOk : kExitFailed;
}

int runUndo(CliContext& cli) {
  return replay(cli, "undo", false, [&](const RecordedRun& run) {
    return undoRun(cli.command, cli.journalFolder, run);
  });
}

int runRetry(CliContext& cli) {
  return replay(cli, "retry", false, [&](const RecordedRun& run) {
    return retryRun(cli.command, cli.journalFolder, run);
  });
}

int runResume(CliContext& cli) {
  return replay(cli, "resume", true,
                [&](const RecordedRun& run) { return resumeRun(cli.command, run); });
}

int runExport(CliContext& cli) {
  const auto args = runArgs(cli, "export", false);
  if (!args) return kExitUsage;
  const std::optional<RecordedRun> run = namedRun(cli, "export", *args);
  if (!run) {
    if (!args->word) cli.err << "netdisk-batch-cli: export: there is no run\n";
    return kExitUsage;
  }
  cli.out << exportCsv(*run) << std::flush;
  return cli.out ? kExitOk : kExitFailed;
}

}  // namespace netdisk::cli
