/*
 * Turns rules and filters into the one-line Chinese descriptions shown in the rule list, with one
 * pattern for each rule kind. Rule texts pass through fromGbk, and scope or case notes are
 * appended only in some cases. explainRules joins the lines of a chain in order, and explainFilter
 * joins only the parts a filter actually sets.
 */
#include "app/rule_texts.h"

#include <QStringList>

#include "app/gbk_text.h"

namespace netdisk {
namespace {

// Gives the note appended to Replace and Regex lines; a whole-name rule (Scope::Name) adds
// nothing, so its line ends without a note.
QString scopeText(Scope scope) {
  switch (scope) {
    case Scope::Stem:
      return QStringLiteral("（主名）");
    case Scope::Extension:
      return QStringLiteral("（扩展名）");
    case Scope::Name:
      break;
  }
  return {};
}

}  // namespace

QString explainRule(const Rule& rule) {
  switch (rule.kind) {
    // The two text kinds mark case the opposite way: a Replace line is marked only when it matches
    // case, a Regex line only when it ignores case.
    case RuleKind::Replace:
      return QStringLiteral("替换：“%1”→“%2”%3%4")
          .arg(fromGbk(rule.find), fromGbk(rule.with),
               rule.ignoreCase ? QString() : QStringLiteral("（区分大小写）"),
               scopeText(rule.scope));
    case RuleKind::Regex:
      return QStringLiteral("正则：%1 → %2%3%4")
          .arg(fromGbk(rule.find), fromGbk(rule.with),
               rule.ignoreCase ? QStringLiteral("（不分大小写）") : QString(),
               scopeText(rule.scope));
    case RuleKind::Affix:
      return QStringLiteral("添加：前缀“%1”，后缀“%2”")
          .arg(fromGbk(rule.prefix), fromGbk(rule.suffix));
    case RuleKind::Insert:
      return QStringLiteral("插入：在“%1”%2插入“%3”%4")
          .arg(
              fromGbk(rule.anchor),
              rule.position == InsertPosition::Before ? QStringLiteral("前") : QStringLiteral("后"),
              fromGbk(rule.text),
              rule.exclude.empty() ? QString()
                                   : QStringLiteral("，含“%1”的不动").arg(fromGbk(rule.exclude)));
    case RuleKind::Case:
      // Upper and Title have their own words; any other letterCase reads as all lower case.
      return rule.letterCase == LetterCase::Upper ? QStringLiteral("大小写：主名全大写")
             : rule.letterCase == LetterCase::Title ? QStringLiteral("大小写：每个词首字母大写")
                                                    : QStringLiteral("大小写：主名全小写");
    case RuleKind::Mapping:
      // A recorded run keeps the table's row count, not the table.
      if (rule.table || rule.tableRows)
        return QStringLiteral("对照表：%1 行")
            .arg(rule.table ? rule.table->size() : rule.tableRows);
      // Reached only when there is neither a table nor a row count; a loaded table with zero rows
      // still takes the count branch and reads "0 行".
      return QStringLiteral("对照表（未载入）");
  }
  return {};
}

// An empty chain gives an empty string; three rules give their three lines separated by two "，然后".
QString explainRules(const std::vector<Rule>& rules) {
  QStringList lines;
  for (const Rule& rule : rules) lines << explainRule(rule);
  return lines.join(QStringLiteral("，然后"));
}

// Files and Folders each add one part, and any other value of only adds none; a filter that sets
// neither a kind nor extensions gives an empty string.
QString explainFilter(const Filter& filter) {
  QStringList parts;
  if (filter.only == Filter::Kinds::Files) parts << QStringLiteral("只文件");
  if (filter.only == Filter::Kinds::Folders) parts << QStringLiteral("只文件夹");
  if (!filter.extensions.empty()) {
    QStringList extensions;
    for (const Text& e : filter.extensions) extensions << fromGbk(e);
    parts << QStringLiteral("扩展名 ") + extensions.join(QStringLiteral("、"));
  }
  return parts.join(QStringLiteral("，"));
}

}  // namespace netdisk
