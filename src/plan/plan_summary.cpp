// The one-line summaries of a plan, as the preview and the confirmations give them.
#include <string>

#include "listing/row_texts.h"
#include "plan/plan.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

// "<verb> N 个", the rows carried by folders, then the skipped rows counted by check.
Text summary(const Plan& plan, const char* verb, const char* carried) {
  // Indexed by check. Index 0 has no name and is never printed, because the loop below starts at
  // 1.
  static const char* const shortNames[kCheckCount] = {
      "",         "不变",   "排除",   "不含关键字", "名称不合法", "重名", "已存在",
      "无法发送", "未选中", "文件夹", "已筛除",     "目标无效",   "保留", "无重复"};
  // The count covers rows planned themselves and rows carried inside folders: with 5 in the order
  // and 2 carried, a delete reads "将删除 7 个（随文件夹删除 2）".
  std::string text =
      std::string(verb) + " " + groupedNumber(plan.order.size() + plan.carried) + " 个";
  if (plan.carried > 0)
    text += std::string("（") + carried + " " + groupedNumber(plan.carried) + "）";
  if (plan.skipped > 0) {
    text += "，跳过 " + groupedNumber(plan.skipped) + " 个（";
    bool first = true;
    // Only checks that skipped at least one row are listed, in check order, joined by a wide
    // comma; 3 rows skipped by check 6 add "，跳过 3 个（已存在 3）".
    for (size_t check = 1; check < kCheckCount; ++check) {
      if (plan.byCheck[check] == 0) continue;
      if (!first) text += "，";
      text += std::string(shortNames[check]) + " " + groupedNumber(plan.byCheck[check]);
      first = false;
    }
    text += "）";
  }
  // The text is built in UTF-8 and converted to GBK once, at the end.
  return codepage::utf8ToGbk(text);
}

}  // namespace

Text renameSummary(const Plan& plan) {
  // A rule error replaces the whole summary, so no counts are shown for a plan that will not run.
  if (plan.ruleError)
    return codepage::utf8ToGbk("规则有误，不会重命名：" + ruleErrorWords(*plan.ruleError));
  Text text = summary(plan, "将重命名", "");
  const std::vector<Text>& unmatched = plan.unmatchedTableLines;
  if (!unmatched.empty()) {
    // "；对照表中 2 行没有对应的文件：/a/x.txt、/b/y.txt"
    text += codepage::utf8ToGbk("；对照表中 " + groupedNumber(unmatched.size()) +
                                " 行没有对应的文件：");
    // At most three unmatched table lines are named. They are GBK already, so they are appended
    // without conversion, and " 等" marks that there are more.
    for (std::size_t i = 0; i < unmatched.size() && i < 3; ++i)
      text += (i > 0 ? codepage::utf8ToGbk("、") : Text()) + unmatched[i];
    if (unmatched.size() > 3) text += codepage::utf8ToGbk(" 等");
  }
  return text;
}

Text placeSummary(const Plan& plan) {
  if (plan.ruleError)
    return codepage::utf8ToGbk("规则有误，不会" +
                               std::string(plan.operation == Operation::Copy ? "复制" : "移动") +
                               "：" + ruleErrorWords(*plan.ruleError));
  return summary(plan, plan.operation == Operation::Copy ? "将复制" : "将移动", "");
}

Text deleteSummary(const Plan& plan) { return summary(plan, "将删除", "随文件夹删除"); }

Text restoreSummary(const Plan& plan) { return summary(plan, "将还原", "随文件夹还原"); }

}  // namespace netdisk
