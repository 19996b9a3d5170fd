#include "cli/batch_subcommands.h"

#include <map>
#include <optional>
#include <set>

#include "batch/batch_texts.h"
#include "batch/delete_command.h"
#include "batch/rename_batch.h"
#include "cli/search_subcommand.h"

namespace netdisk::cli {
namespace {

// The arguments of a batch subcommand: one keyword, options with a value, and flags.
struct BatchArgs {
  Text keyword;
  std::map<std::string, Text> values;
  std::set<std::string> flags;
};

// Parses `args`; prints why and gives none when they do not fit.
std::optional<BatchArgs> parseBatchArgs(CliContext& cli, std::string_view command,
                                        const std::set<std::string>& valueOptions,
                                        const std::set<std::string>& flagOptions,
                                        const std::set<std::string>& required) {
  BatchArgs parsed;
  bool haveKeyword = false;
  auto fail = [&](const std::string& why) -> std::optional<BatchArgs> {
    cli.err << "netdisk-batch-cli: " << command << ": " << why
            << "\nTry 'netdisk-batch-cli --help'.\n";
    return std::nullopt;
  };
  for (size_t i = 0; i < cli.args.size(); ++i) {
    const Text& arg = cli.args[i];
    if (valueOptions.count(arg)) {
      if (i + 1 >= cli.args.size()) return fail(arg + " needs a value");
      parsed.values[arg] = cli.args[++i];
    } else if (flagOptions.count(arg)) {
      parsed.flags.insert(arg);
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      return fail("unknown option '" + CliContext::terminal(arg) + "'");
    } else if (!haveKeyword) {
      parsed.keyword = arg;
      haveKeyword = true;
    } else {
      return fail("more than one keyword ('" + CliContext::terminal(arg) + "')");
    }
  }
  if (!haveKeyword) return fail("no keyword given");
  for (const std::string& option : required) {
    if (!parsed.values.count(option)) return fail(option + " is required");
  }
  // The search button asks for the page count when its box is empty.
  if (parsed.values.count("--pages") && parsed.values.at("--pages").empty())
    return fail("--pages is empty: give the page count");
  return parsed;
}

// Prints each row as its outcome is final, and counts them.
struct RowPrinter {
  CliContext& cli;
  int succeeded = 0;
  int failed = 0;

  BatchOptions options() {
    BatchOptions options;
    options.onRow = [this](const RowOutcome& row) {
      cli.out << CliContext::terminal(row.newName) << '\t' << CliContext::terminal(row.path) << '\t'
              << CliContext::terminal(row.status) << '\n';
      ++(row.status == batch_text::success() ? succeeded : failed);
    };
    return options;
  }

  int finish() {
    cli.out << CliContext::terminal(batch_text::summary(succeeded, failed)) << '\n';
    if (cli.shell.stopRequested()) {
      const int left = cli.view.rowCount() - succeeded - failed;
      cli.err << "netdisk-batch-cli: stopped (Ctrl-C)";
      if (left > 0) cli.err << "; " << left << " listed file(s) were not processed";
      cli.err << '\n';
      return kExitFailed;
    }
    return failed > 0 ? kExitFailed : kExitOk;
  }
};

// Opens the session and lists the files of the keyword as the search button does; kExitOk when
// the batch may begin, else the exit code to end with (nothing has been renamed or deleted).
int openAndList(CliContext& cli, const BatchArgs& args) {
  if (const int code = cli.openSession(); code != kExitOk) return code;
  if (listKeyword(cli, args.keyword, args.values.at("--pages"), /*printRows=*/false) != kExitOk) {
    cli.err << "netdisk-batch-cli: the batch was not started; no file was changed\n";
    return kExitFailed;
  }
  return kExitOk;
}

int renameWith(CliContext& cli, const BatchArgs& args, RenameMode mode) {
  if (const int code = openAndList(cli, args); code != kExitOk) return code;
  RowPrinter printer{cli};
  renameCommand(cli.command, mode, printer.options());
  return printer.finish();
}

}  // namespace

int runReplace(CliContext& cli) {
  const auto args =
      parseBatchArgs(cli, "replace", {"--pages", "--with"}, {}, {"--pages", "--with"});
  if (!args) return kExitUsage;
  cli.view.setText(Field::Replacement, args->values.at("--with"));
  return renameWith(cli, *args, RenameMode::Replace);
}

int runAffix(CliContext& cli) {
  const auto args =
      parseBatchArgs(cli, "affix", {"--pages", "--prefix", "--suffix"}, {}, {"--pages"});
  if (!args) return kExitUsage;
  if (!args->values.count("--prefix") && !args->values.count("--suffix")) {
    cli.err << "netdisk-batch-cli: affix: give --prefix, --suffix or both\n";
    return kExitUsage;
  }
  auto valueOf = [&](const std::string& option) {
    const auto it = args->values.find(option);
    return it == args->values.end() ? Text() : it->second;
  };
  cli.view.setText(Field::Prefix, valueOf("--prefix"));
  cli.view.setText(Field::Suffix, valueOf("--suffix"));
  return renameWith(cli, *args, RenameMode::Affix);
}

int runInsert(CliContext& cli) {
  const auto args = parseBatchArgs(cli, "insert", {"--pages", "--text", "--exclude"},
                                   {"--before", "--after"}, {"--pages", "--text"});
  if (!args) return kExitUsage;
  if (args->flags.size() != 1) {
    cli.err << "netdisk-batch-cli: insert: give exactly one of --before and --after\n";
    return kExitUsage;
  }
  cli.view.setText(Field::InsertText, args->values.at("--text"));
  const auto exclude = args->values.find("--exclude");
  cli.view.setText(Field::Exclusion, exclude == args->values.end() ? Text() : exclude->second);
  cli.view.setInsertPosition(args->flags.count("--before") ? 0 : 1);
  return renameWith(cli, *args, RenameMode::Insert);
}

int runDelete(CliContext& cli) {
  const auto args = parseBatchArgs(cli, "delete", {"--pages"}, {"--yes"}, {"--pages"});
  if (!args) return kExitUsage;
  if (!args->flags.count("--yes")) {
    cli.err << "netdisk-batch-cli: delete: refusing to delete without --yes (nothing was sent)\n";
    return kExitUsage;
  }
  if (const int code = openAndList(cli, *args); code != kExitOk) return code;
  cli.shell.setConfirmAnswer(true);
  RowPrinter printer{cli};
  deleteCommand(cli.command, printer.options());
  cli.err << "netdisk-batch-cli: " << CliContext::terminal(cli.view.text(Field::Status)) << '\n';
  return printer.finish();
}

}  // namespace netdisk::cli
