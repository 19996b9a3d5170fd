#pragma once

#include <QString>
#include <vector>

#include "plan/requests.h"

namespace netdisk {

/// What a rule does, in one line: "正则：(.*)\.720p → $1（主名）".
QString explainRule(const Rule& rule);
/// A chain in a few words: its rules' lines joined by "，然后".
QString explainRules(const std::vector<Rule>& rules);
/// What a filter lets through: "只文件，扩展名 mkv、mp4"; empty for none.
QString explainFilter(const Filter& filter);

}  // namespace netdisk
