/*
 * Reads and writes the saved presets as one JSON object holding a list "presets". readPresets
 * parses the whole file with simdjson and turns each element into a Preset through readPreset.
 * writePresets builds the text again through presetsJson and presetJson and passes it to
 * platform::writeOwnerFile. A preset whose rules cannot be read keeps its minified JSON in `kept`,
 * and presetJson writes that text back unchanged, so such a preset survives being read and written
 * again.
 */
#include "plan/presets.h"

#include <simdjson.h>

#include <fstream>
#include <sstream>

#include "plan/rule_file.h"
#include "platform/platform.h"
#include "text/codepage.h"
#include "web/json_text.h"

namespace netdisk {
namespace {

namespace dom = simdjson::dom;

// The inverse of the "only" parse in readPreset, so a filter written here reads back as the same
// kind.
const char* onlyWord(Filter::Kinds only) {
  return only == Filter::Kinds::Files     ? "files"
         : only == Filter::Kinds::Folders ? "folders"
                                          : "all";
}

// One preset of the file; false with `error` when it is no preset.
bool readPreset(dom::element element, Preset& preset, std::string& error) {
  dom::object object;
  std::string_view name;
  dom::array rules;
  // Each simdjson get() returns an error code that is true on failure, so a missing or mistyped
  // name or rules list rejects the preset.
  if (element.get_object().get(object) || object["name"].get_string().get(name) ||
      object["rules"].get_array().get(rules)) {
    error = "a preset needs a name and a list of rules";
    return false;
  }
  preset.name = std::string(name);
  // A preset of filters alone (or whose table was left out) has no rule. One whose rules this
  // program cannot read is kept as it is, to be written back untouched.
  if (rules.size() > 0) {
    std::string why;
    // The rules array is minified back to text and handed to readRules, which reports why it
    // failed in `why`.
    std::optional<std::vector<Rule>> read = readRules(simdjson::minify(rules), why);
    if (!read) {
      preset.error = "preset '" + preset.name + "': " + why;
      // Returns true, so the preset stays in the list but cannot be used; its filter is not read,
      // because `kept` is what gets written back.
      preset.kept = simdjson::minify(element);
      return true;
    }
    preset.rules = std::move(*read);
  }
  std::string_view only;
  // "only" and "extensions" are optional: an absent or mistyped field leaves the default, and an
  // unknown word for "only" means all kinds.
  if (!object["only"].get_string().get(only))
    preset.filter.only = only == "files"     ? Filter::Kinds::Files
                         : only == "folders" ? Filter::Kinds::Folders
                                             : Filter::Kinds::All;
  dom::array extensions;
  // Entries that are not strings are skipped; the rest are stored in GBK, as a Filter holds them.
  if (!object["extensions"].get_array().get(extensions))
    for (dom::element extension : extensions) {
      std::string_view text;
      if (!extension.get_string().get(text))
        preset.filter.extensions.push_back(codepage::utf8ToGbk(text));
    }
  return true;
}

}  // namespace

std::string presetsFile() {
  const std::string home = platform::configHome();
  return home.empty() ? std::string() : home + "/netdisk-batch/presets.json";
}

std::optional<std::vector<Preset>> readPresets(const std::string& file, std::string& error) {
  std::ifstream in(platform::fsPath(file), std::ios::binary);
  // A file that cannot be opened counts as no presets saved, not as an error.
  if (!in) return std::vector<Preset>{};  // none saved yet
  std::stringstream text;
  text << in.rdbuf();
  dom::parser parser;
  dom::element document;
  dom::array list;
  const std::string json = text.str();
  if (parser.parse(json).get(document) || document["presets"].get_array().get(list)) {
    error = file + " is not a presets file (JSON with a list \"presets\")";
    return std::nullopt;
  }
  std::vector<Preset> presets;
  for (dom::element element : list) {
    Preset preset;
    // One malformed preset fails the whole read, with `error` already set by readPreset.
    if (!readPreset(element, preset, error)) return std::nullopt;
    presets.push_back(std::move(preset));
  }
  return presets;
}

std::string presetJson(const Preset& preset) {
  // A preset read with rules this program cannot use is written exactly as it was read.
  if (!preset.kept.empty()) return preset.kept;
  std::vector<Rule> kept;
  // Mapping rules are dropped, because a preset does not keep a rename table.
  for (const Rule& rule : preset.rules)
    if (rule.kind != RuleKind::Mapping) kept.push_back(rule);
  std::string json = "{\"name\":" + jsonString(preset.name) + ",\"rules\":" + rulesJson(kept) +
                     ",\"only\":\"" + onlyWord(preset.filter.only) + "\",\"extensions\":[";
  for (std::size_t e = 0; e < preset.filter.extensions.size(); ++e)
    json += (e ? "," : "") + jsonString(codepage::gbkToUtf8(preset.filter.extensions[e]));
  return json + "]}";
}

std::string presetsJson(const std::vector<Preset>& presets) {
  std::string json = "{\"presets\":[";
  for (std::size_t i = 0; i < presets.size(); ++i) json += (i ? "," : "") + presetJson(presets[i]);
  return json + "]}\n";
}

bool writePresets(const std::string& file, const std::vector<Preset>& presets, std::string& error) {
  return platform::writeOwnerFile(file, presetsJson(presets), error);
}

}  // namespace netdisk
