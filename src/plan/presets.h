#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plan/requests.h"

// 方案: named chains of rules with their filters, kept in one file that every front end shares.
namespace netdisk {

struct Preset {
  std::string name;  // UTF-8
  std::vector<Rule> rules;
  Filter filter;
  /// Why this preset cannot be used (a rule this program does not know, written by another
  /// version): it is listed and kept as the file holds it (`kept`), never used. Empty: usable.
  std::string error = {};
  std::string kept = {};
};

/// $XDG_CONFIG_HOME/netdisk-batch/presets.json (%APPDATA%\netdisk-batch on Windows); empty when
/// there is no such folder.
std::string presetsFile();
/// The presets in `file`, in their order: none when it is missing. None, with `error` (UTF-8),
/// when it cannot be read or is not a presets file. A preset whose rules cannot be read is
/// there with its `error`, its text kept.
std::optional<std::vector<Preset>> readPresets(const std::string& file, std::string& error);
/// Writes the presets whole (a new file put in place of the old); false with `error` when it
/// cannot. A rename table is not kept in a preset (its rule is left out).
bool writePresets(const std::string& file, const std::vector<Preset>& presets, std::string& error);
/// {"presets":[{"name":…,"rules":[…],"only":"all|files|folders","extensions":[…]}]}
std::string presetsJson(const std::vector<Preset>& presets);
/// One preset as the file holds it: {"name":…,"rules":[…],"only":…,"extensions":[…]} (one that
/// cannot be used: as it was read).
std::string presetJson(const Preset& preset);

}  // namespace netdisk
