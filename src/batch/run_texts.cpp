/*
 * Builds the user-facing UTF-8 texts about runs: rule and filter explanations, one-line run
 * descriptions, local times, the resume offer after a login and the list of folders an undo kept.
 * Names, keywords and rule strings stored as GBK Text go through utf8 before they are joined.
 * describeRunIn follows the source chain of undo and retry runs, and resumeOfferText combines
 * describeRun with the run's totals.
 */
#include "batch/run_texts.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/platform.h"
#include "run/batch.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

std::string utf8(const Text& gbk) { return codepage::gbkToUtf8(gbk); }

// Scope::Name adds nothing, since the rule then applies to the whole name.
std::string scopeText(Scope scope) {
  switch (scope) {
    case Scope::Stem:
      return "（主名）";
    case Scope::Extension:
      return "（扩展名）";
    case Scope::Name:
      break;
  }
  return {};
}

std::string joined(const std::vector<std::string>& parts, const std::string& between) {
  std::string text;
  // The separator is decided by whether the text so far is empty, so leading empty parts add no
  // separator: {"", "a", "b"} with "，" gives "a，b".
  for (const std::string& part : parts) text += (text.empty() ? "" : between) + part;
  return text;
}

// A time as local "YYYY-MM-DD HH:MM".
std::string localDateText(std::int64_t seconds) {
  // The 32-byte buffer holds the 16 characters of "YYYY-MM-DD HH:MM" with room to spare.
  const std::tm local = platform::localTime(static_cast<std::time_t>(seconds));
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

std::string describeIn(const RecordedRun& run, const std::vector<RecordedRun>& runs, int depth) {
  const RunHeader& h = run.header;
  // A run with a source is described through the run it acted on, followed by that run's start
  // time in brackets.
  if (!h.source.empty()) {  // an undo or a retry names the run it acted on
    const auto found = std::find_if(runs.begin(), runs.end(),
                                    [&](const RecordedRun& r) { return r.header.id == h.source; });
    // A source missing from `runs`, or a chain three levels deep, falls back to the bare record
    // id; the depth bound also stops a loop if sources form a cycle. An undo of a retry of a
    // replace reads "撤销：重试失败项：替换 …（time）（time）".
    const std::string what = found == runs.end() || depth >= 3
                                 ? "记录 " + h.source
                                 : describeIn(*found, runs, depth + 1) + "（" +
                                       localTimeText(found->header.started) + "）";
    return kindText(h.kind) + "：" + what;
  }
  std::string text = describeRun(run);
  // describeRun already shows a delete's keyword as its input, so only other operations have it
  // added here.
  if (h.operation != Operation::Delete && !h.keyword.empty())
    text += "，查找“" + utf8(h.keyword) + "”";
  return text;
}

}  // namespace

std::string explainRule(const Rule& rule) {
  switch (rule.kind) {
    case RuleKind::Replace:
      // Replace marks case only when it is case-sensitive, whereas Regex marks it only when it
      // ignores case.
      return "替换：“" + utf8(rule.find) + "”→“" + utf8(rule.with) + "”" +
             (rule.ignoreCase ? "" : "（区分大小写）") + scopeText(rule.scope);
    case RuleKind::Regex:
      return "正则：" + utf8(rule.find) + " → " + utf8(rule.with) +
             (rule.ignoreCase ? "（不分大小写）" : "") + scopeText(rule.scope);
    case RuleKind::Affix:
      return "添加：前缀“" + utf8(rule.prefix) + "”，后缀“" + utf8(rule.suffix) + "”";
    case RuleKind::Insert:
      return "插入：在“" + utf8(rule.anchor) + "”" +
             (rule.position == InsertPosition::Before ? "前" : "后") + "插入“" + utf8(rule.text) +
             "”" + (rule.exclude.empty() ? "" : "，含“" + utf8(rule.exclude) + "”的不动");
    case RuleKind::Case:
      return rule.letterCase == LetterCase::Upper   ? "大小写：主名全大写"
             : rule.letterCase == LetterCase::Title ? "大小写：每个词首字母大写"
                                                    : "大小写：主名全小写";
    case RuleKind::Mapping:
      // A recorded run keeps the table's row count, not the table.
      if (rule.table || rule.tableRows)
        return "对照表：" + std::to_string(rule.table ? rule.table->size() : rule.tableRows) +
               " 行";
      return "对照表（未载入）";
  }
  return {};
}

std::string explainRules(const std::vector<Rule>& rules) {
  std::vector<std::string> lines;
  for (const Rule& rule : rules) lines.push_back(explainRule(rule));
  return joined(lines, "，然后");
}

std::string explainFilter(const Filter& filter) {
  std::vector<std::string> parts;
  if (filter.only == Filter::Kinds::Files) parts.push_back("只文件");
  if (filter.only == Filter::Kinds::Folders) parts.push_back("只文件夹");
  if (!filter.extensions.empty()) {
    std::vector<std::string> extensions;
    for (const Text& e : filter.extensions) extensions.push_back(utf8(e));
    parts.push_back("扩展名 " + joined(extensions, "、"));
  }
  // A negative date or size means that bound is unset.
  if (filter.newer >= 0) parts.push_back("修改于 " + localDateText(filter.newer) + " 及以后");
  if (filter.older >= 0) parts.push_back("修改于 " + localDateText(filter.older) + " 以前");
  if (filter.minSize >= 0) parts.push_back("至少 " + std::to_string(filter.minSize) + " 字节");
  if (filter.maxSize >= 0) parts.push_back("至多 " + std::to_string(filter.maxSize) + " 字节");
  return joined(parts, "，");
}

std::string kindText(RunKind kind) {
  switch (kind) {
    case RunKind::Replace:
      return "替换";
    case RunKind::Affix:
      return "添加前后缀";
    case RunKind::Insert:
      return "插入";
    case RunKind::Rules:
      return "规则改名";
    case RunKind::Delete:
      return "删除";
    case RunKind::Restore:
      return "还原";
    case RunKind::Undo:
      return "撤销";
    case RunKind::Retry:
      return "重试失败项";
    case RunKind::Move:
      return "移动";
    case RunKind::Copy:
      return "复制";
    case RunKind::Dupes:
      return "查重删除";
  }
  return {};
}

std::string describeRun(const RecordedRun& run) {
  const RunHeader& h = run.header;
  std::string inputs;
  const std::vector<Rule>& rules = h.rename.rules;
  // The short forms for Replace, Affix and Insert apply only to a single rule; with several, only
  // the filter is shown.
  const Rule* only = rules.size() == 1 ? &rules.front() : nullptr;
  if (h.kind == RunKind::Replace && only) {
    inputs = "“" + utf8(only->find) + "”→“" + utf8(only->with) + "”";
  } else if (h.kind == RunKind::Affix && only) {
    inputs = "前缀“" + utf8(only->prefix) + "” 后缀“" + utf8(only->suffix) + "”";
  } else if (h.kind == RunKind::Insert && only) {
    inputs = "在“" + utf8(only->anchor) + "”" +
             (only->position == InsertPosition::Before ? "前" : "后") + "插入“" + utf8(only->text) +
             "”";
  } else if (h.kind == RunKind::Rules) {
    inputs = explainRules(rules);
  } else if (h.kind == RunKind::Delete) {
    inputs = "“" + utf8(h.keyword) + "”";
  } else if (h.kind == RunKind::Move || h.kind == RunKind::Copy) {
    inputs = "到“" + utf8(h.dest) + "”";
    if (!rules.empty()) inputs += "，" + explainRules(rules);
  }
  const std::string filter =
      explainFilter(givesNames(h.operation) ? h.rename.filter : h.remove.filter);
  if (!filter.empty()) inputs += "（" + filter + "）";
  // Without inputs or a filter, the text is the kind alone.
  return inputs.empty() ? kindText(h.kind) : kindText(h.kind) + " " + inputs;
}

std::string describeRunIn(const RecordedRun& run, const std::vector<RecordedRun>& runs) {
  return describeIn(run, runs, 0);
}

std::string localTimeText(const std::string& iso) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char zone = 0;
  // Only "YYYY-MM-DDTHH:MM:SS" followed by 'Z' is converted; anything else comes back unchanged.
  if (std::sscanf(iso.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute,
                  &second, &zone) != 7 ||
      zone != 'Z')
    return iso;
  // Days since the epoch of a civil date (proleptic Gregorian).
  const int y = year - (month <= 2 ? 1 : 0);
  // Years are counted from March, so January and February belong to the year before; the era
  // division rounds down for negative years.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = y - era * 400;
  // March maps to 0 and February to 11: March 1 gives (153 * 0 + 2) / 5 + 1 - 1 = 0.
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // Tracing 1970-01-01: y = 1969, era = 4, yearOfEra = 369, dayOfYear = 306, dayOfEra = 135080,
  // and days = 584388 + 135080 - 719468 = 0.
  const long long days = static_cast<long long>(era) * 146097 + dayOfEra - 719468;
  const auto seconds = static_cast<std::time_t>(days * 86400 + hour * 3600 + minute * 60 + second);
  const std::tm local = platform::localTime(seconds);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string resumeOfferText(const RecordedRun& run) {
  std::size_t planned = 0;
  // Planned counts only rows whose check passed, and done counts succeeded plus failed, so 3
  // succeeded and 1 failed of 10 planned reads "4/10".
  for (const RecordedRow& row : run.rows) planned += row.check == Check::Ok ? 1 : 0;
  const RunTotals totals = run.totals();
  std::string text = "上次的批量操作未完成：" + describeRun(run);
  if (!run.header.keyword.empty()) text += "（查找“" + utf8(run.header.keyword) + "”）";
  text += "，开始于 " + localTimeText(run.header.started) + "，已完成 " +
          std::to_string(totals.succeeded + totals.failed) + "/" + std::to_string(planned) +
          "（成功 " + std::to_string(totals.succeeded) + "，失败 " + std::to_string(totals.failed) +
          (totals.unknown > 0 ? "，未知 " + std::to_string(totals.unknown) : "") +
          "）。继续吗？\n选“否”则不再提示这一次操作，之后仍可在“操作记录”中继续。";
  return text;
}

std::string keptFoldersText(const std::vector<Text>& folders) {
  // With no kept folders there is no text at all, not even the heading.
  if (folders.empty()) return {};
  std::string text = "这次操作新建的文件夹已保留：";
  for (std::size_t i = 0; i < folders.size(); ++i) text += (i > 0 ? "、" : "") + utf8(folders[i]);
  return text;
}

}  // namespace netdisk
