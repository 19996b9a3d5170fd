/*
 * Turns a RuleError into a one-line message, in English for the command line and in Chinese for
 * the other front ends. Both functions pick a reason from the fault with a switch that has a case
 * for each RuleFault, then put the rule's place or the destination folder in front of it. Only the
 * Chinese one passes a pattern fault's engine number through patternWords, so the English message
 * shows the engine's own words while the Chinese one shows a translation where one is known.
 */
#include "plan/rule_error.h"

namespace netdisk {
namespace {

// The regular expression engine's compile faults that a user meets, in Chinese by their number;
// the rest keep the engine's words.
std::string patternWords(int code, const std::string& english) {
  // A code without a case falls to the default, which keeps both the number and the engine's
  // English, so every pattern fault still reaches the user with some words.
  switch (code) {
    case 101:
      return "表达式以 \\ 结尾";
    case 103:
      return "\\ 后面的字符无法识别";
    case 104:
      return "{} 里的数字前大后小";
    case 105:
      return "{} 里的数字太大";
    case 106:
      return "缺少 ] 结束方括号";
    case 108:
      return "方括号里的范围前大后小";
    case 109:
      return "量词（* + ? {}）前面没有可以重复的内容";
    case 114:
      return "缺少右括号 )";
    case 115:
      return "引用了不存在的组";
    case 122:
      return "多余的右括号 )";
    case 124:
      return "(? 后面的字符无法识别";
    case 143:
      return "两个组同名";
    case 162:
      return "缺少组名";
    default:
      return "正则引擎错误 " + std::to_string(code) + "：" + english;
  }
}

}  // namespace

std::string ruleErrorText(const RuleError& error) {
  std::string why;
  switch (error.fault) {
    case RuleFault::CounterPart:
      why = "counter part '" + error.detail + "' is not key=whole number";
      break;
    case RuleFault::CounterKey:
      why = "counter part '" + error.detail + "' is none of start, increment, padding, reset";
      break;
    case RuleFault::CounterReset:
      why = "counter reset '" + error.detail + "' is not 'folder'";
      break;
    case RuleFault::CounterPadding:
      why = "counter padding must be 0 to 30";
      break;
    // Here `at` counts rows, not characters as it does for a pattern fault.
    case RuleFault::CounterRange:
      why = "counter " + error.detail + " goes beyond the whole numbers of 64 bits within " +
            std::to_string(error.at) + " row(s)";
      break;
    case RuleFault::Pattern:
      why = "the pattern does not compile at character " + std::to_string(error.at) + ": " +
            error.detail;
      break;
    case RuleFault::GroupNumber:
      why = "the template names group $" + std::to_string(error.at) + ", the pattern has " +
            std::to_string(error.groups);
      break;
    case RuleFault::GroupName:
      why = "the template names group ${" + error.detail + "}, the pattern has none";
      break;
    case RuleFault::DateField:
      why = "date field '" + error.detail + "' is none of mtime, ctime, localMtime, localCtime";
      break;
    case RuleFault::DateFormat:
      why = "date format '" + error.detail + "' is none of %Y %m %d %H %M %S %%";
      break;
    case RuleFault::DestCounter:
      why = "a counter cannot number folders";
      break;
  }
  // A destination fault is not tied to a rule, so `rule` is not read for it.
  if (error.inDest) return "--dest: " + why;
  // `rule` is zero-based: a fault in the chain's second rule has rule 1 and reads "rule 2: ...".
  return "rule " + std::to_string(error.rule + 1) + ": " + why;
}

// Covers the same faults and fields as ruleErrorText, so a new RuleFault needs a case in both
// switches; without one `why` stays empty and only the prefix is shown.
std::string ruleErrorWords(const RuleError& error) {
  std::string why;
  switch (error.fault) {
    case RuleFault::CounterPart:
      why = "计数器里的“" + error.detail + "”不是“名称=整数”";
      break;
    case RuleFault::CounterKey:
      why = "计数器只认 start、increment、padding、reset，不认“" + error.detail + "”";
      break;
    case RuleFault::CounterReset:
      why = "计数器的 reset 只能是 folder（每个文件夹重新计数），不能是“" + error.detail + "”";
      break;
    case RuleFault::CounterPadding:
      why = "计数器的位数 padding 只能是 0 到 30";
      break;
    case RuleFault::CounterRange:
      why = "计数器（" + error.detail + "）数到第 " + std::to_string(error.at) +
            " 个时超出 64 位整数的范围";
      break;
    case RuleFault::Pattern:
      // Only here does the engine's number choose the words; `detail` is used only when the number
      // has no translation.
      why = "正则表达式在第 " + std::to_string(error.at) + " 个字符处有误：" +
            patternWords(error.code, error.detail);
      break;
    case RuleFault::GroupNumber:
      why = "换成的文字用了第 " + std::to_string(error.at) + " 组，表达式只有 " +
            std::to_string(error.groups) + " 组";
      break;
    case RuleFault::GroupName:
      why = "换成的文字用了组 ${" + error.detail + "}，表达式里没有这个组";
      break;
    case RuleFault::DateField:
      why = "日期只认 mtime、ctime、localMtime、localCtime，不认“" + error.detail + "”";
      break;
    case RuleFault::DateFormat:
      why = "日期格式只认 %Y %m %d %H %M %S 和 %%，不认“" + error.detail + "”";
      break;
    case RuleFault::DestCounter:
      why = "文件夹不能用计数器编号";
      break;
  }
  if (error.inDest) return "目标文件夹：" + why;
  return "第 " + std::to_string(error.rule + 1) + " 条规则：" + why;
}

}  // namespace netdisk
