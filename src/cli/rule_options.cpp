/*
 * Turns command-line options into what a batch needs: the text of a file given to an option, the
 * Filter that picks rows and the chain of rename rules. readOptionFile reads the --rules and
 * --mapping files under a size cap; renameRules appends rules in a fixed order and checks the
 * whole chain with RuleChain::make before anything is listed or sent. reportUnlistedMappings is
 * meant for after a search and counts rename-table rows the listing does not hold. Each failure
 * prints a usage error and gives none, so callers only map that to an exit code.
 */
#include "cli/rule_options.h"

#include "plan/rule_words.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "plan/rename_table.h"
#include "plan/rule_chain.h"
#include "plan/rule_file.h"
#include "platform/platform.h"
#include "text/codepage.h"

namespace netdisk::cli {
namespace {

// Caps for option files: 1 MiB for a rules file, 16 MiB for a rename table.
constexpr std::size_t kMostRulesBytes = 1024 * 1024;
constexpr std::size_t kMostTableBytes = 16 * 1024 * 1024;

}  // namespace

std::optional<std::string> readOptionFile(CliContext& cli, std::string_view command,
                                          std::string_view option, const std::string& file,
                                          std::size_t limit) {
  const std::string name(option);
  std::error_code error;
  const std::filesystem::path path = platform::fsPath(file);
  // The error_code overload does not throw, so a missing path, a folder or an unreadable entry all
  // end here.
  if (!std::filesystem::is_regular_file(path, error)) {
    usageError(cli, command, name + ": '" + file + "' is not a regular file");
    return std::nullopt;
  }
  // The size is checked before reading; a size that cannot be found is reported the same way, e.g.
  // limit 16 MiB gives "larger than 16 MiB".
  if (const std::uintmax_t size = std::filesystem::file_size(path, error); error || size > limit) {
    usageError(cli, command,
               name + ": '" + file + "' is larger than " + std::to_string(limit >> 20) + " MiB");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream whole;
  whole << in.rdbuf();
  // The read length is checked again because the file may have grown after the size check.
  if (!in || whole.str().size() > limit) {
    usageError(cli, command, name + ": cannot read '" + file + "'");
    return std::nullopt;
  }
  // A byte order mark that editors on Windows put first is not part of the text.
  std::string text = whole.str();
  // Removes the three-byte UTF-8 byte order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
}

std::optional<Filter> filterOption(CliContext& cli, std::string_view command,
                                   const CommandArgs& args) {
  Filter filter;
  if (args.values.count("--only")) {
    // "all" is the default, not a choice on the command line.
    const Text only = args.value("--only");
    const std::optional<Filter::Kinds> read = fromWord<Filter::Kinds>(only);
    // fromWord accepts "all", but it is refused here so only files or folders can be chosen.
    if (!read || *read == Filter::Kinds::All) {
      usageError(cli, command,
                 "--only: '" + CliContext::terminal(only) + "' is not one of files, folders");
      return std::nullopt;
    }
    filter.only = *read;
  }
  if (args.values.count("--ext")) {
    filter.extensions = readExtensions(args.value("--ext"));
    // A value that yields no extensions is an error rather than a filter that matches nothing.
    if (filter.extensions.empty()) {
      usageError(cli, command, "--ext: give extensions, comma-separated (mkv,mp4)");
      return std::nullopt;
    }
  }
  // Dates and sizes: a malformed one is a usage error naming it.
  const auto bound = [&](const char* option, auto read, const char* shape, std::int64_t& into) {
    if (!args.values.count(option)) return true;
    const Text given = args.value(option);
    const std::optional<std::int64_t> value = read(given);
    if (!value) {
      usageError(cli, command,
                 std::string(option) + ": '" + CliContext::terminal(given) + "' is not " + shape);
      return false;
    }
    into = *value;
    return true;
  };
  const char* date = "a date (YYYY-MM-DD or YYYY-MM-DDTHH:MM, local time)";
  const char* size = "a size (bytes, or a whole number with K, M or G)";
  // The || chain stops at the first bad option, so at most one error is printed.
  if (!bound("--newer", readLocalDate, date, filter.newer) ||
      !bound("--older", readLocalDate, date, filter.older) ||
      !bound("--min-size", readSize, size, filter.minSize) ||
      !bound("--max-size", readSize, size, filter.maxSize))
    return std::nullopt;
  return filter;
}

std::optional<std::vector<Rule>> renameRules(CliContext& cli, const CommandArgs& args,
                                             std::string_view command, bool required) {
  // Rules are appended in the order the header lists them: mapping, rules file, regex, case.
  std::vector<Rule> rules;
  if (args.values.count("--mapping")) {
    const std::string file = CliContext::terminal(args.value("--mapping"));
    const std::optional<std::string> csv =
        readOptionFile(cli, command, "--mapping", file, kMostTableBytes);
    if (!csv) return std::nullopt;
    TableError error;
    std::optional<RenameTable> table = readRenameTable(*csv, error);
    if (!table) {
      usageError(cli, command, "--mapping " + file + ": " + tableErrorText(error));
      return std::nullopt;
    }
    Rule& rule = rules.emplace_back();
    rule.kind = RuleKind::Mapping;
    // The table is held through a shared pointer to const, so copies of the rule share one table.
    rule.table = std::make_shared<const RenameTable>(std::move(*table));
  }
  if (args.values.count("--rules")) {
    const std::string file = CliContext::terminal(args.value("--rules"));
    const std::optional<std::string> json =
        readOptionFile(cli, command, "--rules", file, kMostRulesBytes);
    if (!json) return std::nullopt;
    std::string error;
    std::optional<std::vector<Rule>> read = readRules(*json, error);
    if (!read) {
      usageError(cli, command, "--rules " + file + ": " + error);
      return std::nullopt;
    }
    for (Rule& rule : *read) {
      // A rules file may not carry a mapping rule; a table only comes through --mapping.
      if (rule.kind == RuleKind::Mapping) {
        usageError(cli, command, "--rules " + file + ": give a rename table with --mapping FILE");
        return std::nullopt;
      }
      rules.push_back(std::move(rule));
    }
  }
  // Counting both makes them go together: both given or neither.
  if (args.values.count("--regex") != args.values.count("--to")) {
    usageError(cli, command, "--regex and --to go together");
    return std::nullopt;
  }
  if (args.values.count("--regex")) {
    Rule& rule = rules.emplace_back();
    rule.kind = RuleKind::Regex;
    rule.find = args.value("--regex");
    rule.with = args.value("--to");
    rule.ignoreCase = args.has("--ignore-case");
    // The scope defaults to "name" when --scope is absent.
    const Text scope = args.value("--scope", "name");
    const std::optional<Scope> read = fromWord<Scope>(scope);
    if (!read) {
      usageError(
          cli, command,
          "--scope: '" + CliContext::terminal(scope) + "' is not one of " + wordList<Scope>());
      return std::nullopt;
    }
    rule.scope = *read;
  } else if (args.values.count("--scope") || args.has("--ignore-case")) {
    usageError(cli, command, "--scope and --ignore-case belong to --regex");
    return std::nullopt;
  }
  if (args.values.count("--case")) {
    const Text to = args.value("--case");
    const std::optional<LetterCase> read = fromWord<LetterCase>(to);
    if (!read) {
      usageError(
          cli, command,
          "--case: '" + CliContext::terminal(to) + "' is not one of " + wordList<LetterCase>());
      return std::nullopt;
    }
    Rule& rule = rules.emplace_back();
    rule.kind = RuleKind::Case;
    rule.letterCase = *read;
  }
  // With `required` false an empty chain is allowed through to the check below.
  if (rules.empty() && required) {
    usageError(cli, command,
               "give a rule: --regex P --to T, --case C, --rules FILE or --mapping FILE");
    return std::nullopt;
  }
  // Every rule must be usable before anything is listed or sent.
  RuleError error;
  // The chain is built only to validate it; the plain rules are returned.
  if (!RuleChain::make(rules, error)) {
    usageError(cli, command, ruleErrorText(error));
    return std::nullopt;
  }
  return rules;
}

void reportUnlistedMappings(CliContext& cli, const std::vector<Rule>& rules) {
  const Listing& listing = cli.command.state.listing;
  for (const Rule& rule : rules) {
    if (rule.kind != RuleKind::Mapping || !rule.table) continue;
    std::size_t unlisted = 0;
    // Each comparison adds 0 or 1: a table of three paths with one not in the listing counts 1.
    for (const auto& [path, name] : *rule.table) unlisted += listing.find(path) == Listing::npos;
    // Only a count is printed, once per mapping rule, not the paths themselves.
    if (unlisted > 0)
      cli.err << "netdisk-batch-cli: --mapping: " << unlisted
              << " row(s) name a path the search did not list; they are not sent\n";
  }
}

}  // namespace netdisk::cli
