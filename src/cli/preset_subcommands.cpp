/*
 * Carries out the `presets` subcommand on the saved presets file. runPresets takes the action from
 * the first argument, parses the rest for that action and hands off to list, show, save or remove.
 * Each action first reads the whole file through savedPresets, which stops the command when the
 * file cannot be read, so an unreadable file is never written over. Save and delete change the
 * list in memory and write the whole list back. namedPreset is declared in the header and uses the
 * same reading and lookup.
 */
#include "cli/preset_subcommands.h"

#include <algorithm>

#include "batch/run_texts.h"
#include "cli/command_args.h"
#include "cli/rule_options.h"
#include "plan/rule_chain.h"
#include "plan/rule_file.h"
#include "text/codepage.h"

namespace netdisk::cli {
namespace {

// Cap on the size of a --rules file: 1 MiB, shown as "1 MiB" by readOptionFile's message (limit >>
// 20).
constexpr std::size_t kMostRulesBytes = 1024 * 1024;

// The presets saved; none, with the reason printed, when the file cannot be read (it is then
// left as it is: nothing is written over it).
std::optional<std::vector<Preset>> savedPresets(CliContext& cli, std::string_view command) {
  // An empty path means there is no folder to keep presets in, so nothing is read or written.
  const std::string file = presetsFile();
  if (file.empty()) {
    cli.err << "netdisk-batch-cli: " << command
            << ": no folder for presets (set XDG_CONFIG_HOME or HOME)\n";
    return std::nullopt;
  }
  std::string why;
  // On failure readPresets leaves none and puts the reason in `why`; the caller gets that none
  // back and exits.
  std::optional<std::vector<Preset>> presets = readPresets(file, why);
  if (!presets)
    cli.err << "netdisk-batch-cli: " << command << ": " << why
            << "; it was left as it is (mend or remove it)\n";
  return presets;
}

// Returns the first preset with exactly this name, or end() when there is none.
std::vector<Preset>::iterator findPreset(std::vector<Preset>& presets, const std::string& name) {
  return std::find_if(presets.begin(), presets.end(),
                      [&](const Preset& preset) { return preset.name == name; });
}

bool write(CliContext& cli, std::string_view command, const std::vector<Preset>& presets) {
  std::string why;
  // The whole list replaces the file's contents, so a save or delete writes every other preset
  // back unchanged.
  if (writePresets(presetsFile(), presets, why)) return true;
  cli.err << "netdisk-batch-cli: " << command << ": " << why << "\n";
  return false;
}

int list(CliContext& cli) {
  const std::optional<std::vector<Preset>> presets = savedPresets(cli, "presets list");
  if (!presets) return kExitFailed;
  // A preset that cannot be used is still listed, with its error where the explanation of its
  // rules would be.
  for (const Preset& preset : *presets)
    cli.out << preset.name << '\t'
            << (preset.error.empty() ? explainRules(preset.rules)
                                     : "cannot be used here: " + preset.error)
            << '\n';
  return kExitOk;
}

int show(CliContext& cli, const std::string& name) {
  int code = kExitOk;
  // namedPreset sets `code` itself: kExitFailed for an unreadable file, the usage error's code for
  // an unknown name.
  const std::optional<Preset> preset = namedPreset(cli, "presets show", name, code);
  if (!preset) return code;
  cli.out << presetJson(*preset) << '\n';
  // The JSON is printed and the exit is success even for an unusable preset; only the warning on
  // the error stream marks it.
  if (!preset->error.empty())
    cli.err << "netdisk-batch-cli: presets show: it cannot be used here: " << preset->error << "\n";
  return kExitOk;
}

int save(CliContext& cli, const std::string& name, const CommandArgs& args) {
  // --rules is the one required option; the filter options may be left out.
  if (!args.values.count("--rules"))
    return usageError(cli, "presets save", "--rules FILE is required");
  const std::optional<std::string> text = readOptionFile(
      cli, "presets save", "--rules", CliContext::terminal(args.value("--rules")), kMostRulesBytes);
  // readOptionFile has already printed the usage error.
  if (!text) return kExitUsage;
  std::string why;
  std::optional<std::vector<Rule>> rules = readRules(*text, why);
  if (!rules) return usageError(cli, "presets save", "--rules: " + why);
  RuleError error;
  // The chain is built only to check that every rule can be used; it is thrown away and only the
  // rules are stored.
  if (!RuleChain::make(*rules, error)) return usageError(cli, "presets save", ruleErrorText(error));
  const std::optional<Filter> filter = filterOption(cli, "presets save", args);
  if (!filter) return kExitUsage;
  // The file is read only after every option has been checked, so a usage error never touches it.
  std::optional<std::vector<Preset>> presets = savedPresets(cli, "presets save");
  if (!presets) return kExitFailed;
  Preset preset{name, std::move(*rules), *filter};
  const auto found = findPreset(*presets, name);
  const bool replaced = found != presets->end();
  // Replacing keeps the preset at its place in the list; a new name goes at the end.
  if (replaced)
    *found = std::move(preset);
  else
    presets->push_back(std::move(preset));
  if (!write(cli, "presets save", *presets)) return kExitFailed;
  cli.err << "netdisk-batch-cli: preset '" << name << "' " << (replaced ? "replaced" : "saved")
          << " in " << presetsFile() << "\n";
  return kExitOk;
}

int remove(CliContext& cli, const std::string& name) {
  std::optional<std::vector<Preset>> presets = savedPresets(cli, "presets delete");
  if (!presets) return kExitFailed;
  const auto found = findPreset(*presets, name);
  if (found == presets->end()) {
    cli.err << "netdisk-batch-cli: presets delete: no preset is called '" << name << "'\n";
    return kExitFailed;
  }
  // The removed preset is dropped from memory first and the shortened list is then written as a
  // whole.
  presets->erase(found);
  return write(cli, "presets delete", *presets) ? kExitOk : kExitFailed;
}

}  // namespace

std::optional<Preset> namedPreset(CliContext& cli, std::string_view command,
                                  const std::string& name, int& code) {
  std::optional<std::vector<Preset>> presets = savedPresets(cli, command);
  if (!presets) {
    code = kExitFailed;
    return std::nullopt;
  }
  const auto found = findPreset(*presets, name);
  // Moving out is fine because the local list is thrown away on return.
  if (found != presets->end()) return std::move(*found);
  std::string names;
  // Joins the saved names for the message, e.g. "a, b"; with none saved the message says "none".
  for (const Preset& preset : *presets) names += (names.empty() ? "" : ", ") + preset.name;
  code = usageError(cli, command,
                    "no preset is called '" + name +
                        "' (saved: " + (names.empty() ? std::string("none") : names) + ")");
  return std::nullopt;
}

int runPresets(CliContext& cli) {
  // With no arguments the action is empty and the test below rejects it, so the erase after it
  // always has a first element to remove.
  const std::string action = cli.args.empty() ? std::string() : codepage::gbkToUtf8(cli.args[0]);
  if (action != "list" && action != "show" && action != "save" && action != "delete")
    return usageError(cli, "presets", "give one of list, show NAME, save NAME, delete NAME");
  cli.args.erase(cli.args.begin());
  const std::string command = "presets " + action;
  if (action == "list") {
    // list is parsed with no options of its own, so any it is given are judged by
    // parseCommandArgs.
    const auto args = parseCommandArgs(cli, command, {{}, {}, false, "name"});
    return args ? list(cli) : kExitUsage;
  }
  // Only save takes --rules, --only and --ext; show and delete take just the name.
  const ArgsShape shape = action == "save"
                              ? ArgsShape{{"--rules", "--only", "--ext"}, {}, true, "name"}
                              : ArgsShape{{}, {}, true, "name"};
  const auto args = parseCommandArgs(cli, command, shape);
  if (!args) return kExitUsage;
  const std::string name = CliContext::terminal(*args->word);
  // A name that is empty after conversion is refused before the file is read.
  if (name.empty()) return usageError(cli, command, "the name is empty");
  if (action == "show") return show(cli, name);
  if (action == "save") return save(cli, name, *args);
  // delete is the only action left at this point.
  return remove(cli, name);
}

}  // namespace netdisk::cli
