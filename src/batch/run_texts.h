#pragma once

#include <string>
#include <vector>

#include "journal/run_record.h"
#include "plan/requests.h"

// What runs and rules are called, in the words every front end shows them (UTF-8).
namespace netdisk {

/// What a rule does, in one line: "正则：(.*)\.720p → $1（主名）".
std::string explainRule(const Rule& rule);
/// A chain in a few words: its rules' lines joined by "，然后".
std::string explainRules(const std::vector<Rule>& rules);
/// "只文件，扩展名 mkv、mp4"; empty when the filter lets every row through.
std::string explainFilter(const Filter& filter);
/// 替换, 添加前后缀, 插入, 规则改名, 删除, 还原, 撤销, 重试失败项
std::string kindText(RunKind kind);
/// A run by its kind and inputs: "替换 “720p”→“1080p”（只文件）".
std::string describeRun(const RecordedRun& run);
/// A run as the history lists it: an undo or a retry names the run it acted on (found in
/// `runs`), another run its search.
std::string describeRunIn(const RecordedRun& run, const std::vector<RecordedRun>& runs);
/// A record's time (ISO 8601, UTC) in local time: "2026-12-14 13:10:59"; the text as it is when
/// it is no such time.
std::string localTimeText(const std::string& iso);
/// What the offer to resume `run` after a login says.
std::string resumeOfferText(const RecordedRun& run);

/// After the undo of a move or a copy: "这次操作新建的文件夹已保留：/a、/b" (UTF-8); empty when
/// it made none.
std::string keptFoldersText(const std::vector<Text>& folders);

}  // namespace netdisk
