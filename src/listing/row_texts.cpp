/*
 * Turns a row's status, check, path problem, name problem and the service's error numbers into the
 * GBK texts the front ends show. Each text is written here in UTF-8 and converted by gbk. reasonOf
 * works from a RowFacts: for rows that were sent or settled it uses what the outcome says. For
 * rows the plan left out it uses the most specific of the path problem, the name problem and the
 * check. The mapping functions give an empty text for values that carry no reason.
 */
#include "listing/row_texts.h"

#include <string>

#include "text/codepage.h"
#include "web/service_errno.h"

namespace netdisk {
namespace {

// Every literal in this file is UTF-8 source text, and the front ends take GBK, so each one passes
// through here.
Text gbk(std::string_view utf8) { return codepage::utf8ToGbk(utf8); }

// Why a row to send was not sent; empty for a note that does not say so.
Text notSentReason(RowNote note) {
  switch (note) {
    case RowNote::Stopped:
      return gbk("已停止，未发送");
    case RowNote::LoginExpired:
      return gbk("登录已失效，未发送");
    case RowNote::Verification:
      return gbk("需要安全验证，未发送");
    case RowNote::NoRecord:
      return gbk("操作记录无法写入，未发送");
    default:
      return {};
  }
}

}  // namespace

const Text& statusText(RowStatus status) {
  // Indexed by the RowStatus value, so this order must follow the enum's: Waiting, Success,
  // Failed, Unknown, Skipped. It is built once, on the first call, and returned by reference.
  static const Text texts[] = {gbk("等待"), gbk("成功"), gbk("失败"), gbk("未知"), gbk("跳过")};
  return texts[static_cast<int>(status)];
}

Text rowStatusText(const RowOutcome& outcome) {
  // Only a waiting row that has already been sent shows 处理中. An InFlight note on any other status
  // falls back to the status word.
  if (outcome.status == RowStatus::Waiting && outcome.note == RowNote::InFlight) {
    static const Text inFlight = gbk("处理中");
    return inFlight;
  }
  return statusText(outcome.status);
}

Text runStateText(RunState state) {
  switch (state) {
    case RunState::Ended:
      return gbk("已完成");
    case RunState::Interrupted:
      return gbk("未完成");
    case RunState::Unsent:
      return gbk("未发送");
    case RunState::GivenUp:
      return gbk("未完成（已放弃）");
    case RunState::Damaged:
      return gbk("记录损坏");
  }
  return {};
}

Text checkReason(Check check) {
  switch (check) {
    case Check::Ok:
      return {};
    case Check::Unchanged:
      return gbk("不变");
    case Check::Excluded:
      return gbk("排除");
    case Check::NotMatching:
      return gbk("名称不含查找内容");
    case Check::InvalidName:
      return gbk("新文件名不合法");
    case Check::Duplicate:
      return gbk("重名");
    case Check::Exists:
      return gbk("目标名称已被占用");
    case Check::Unsendable:
      return gbk("名称含无法表示的字符，不能安全发送");
    case Check::NotSelected:
      return gbk("未选中");
    case Check::Folder:
      return gbk("文件夹（未选“包括文件夹”）");
    case Check::Filtered:
      return gbk("不符合筛选条件");
    case Check::InvalidDest:
      return gbk("目标文件夹无效");
    case Check::Kept:
      return gbk("保留（同组的重复文件中留下这一个）");
    case Check::Unique:
      return gbk("没有重复");
  }
  return {};
}

Text pathProblemReason(PathProblem problem) {
  switch (problem) {
    case PathProblem::None:
      return {};
    case PathProblem::LostCharacter:
      // A lost character is the same fact that the Unsendable check states, so it reads the same.
      return checkReason(Check::Unsendable);
    case PathProblem::NotItsName:
      return gbk("名称与路径不符，不能安全发送");
    case PathProblem::NotCanonical:
      return gbk("路径不规范（含空的、“.”或“..”段），不能安全发送");
    case PathProblem::SharedId:
      return gbk("同一文件出现在两个路径，不能安全发送");
  }
  return {};
}

Text nameProblemReason(NameProblem problem) {
  switch (problem) {
    case NameProblem::Empty:
      return gbk("新文件名为空");
    case NameProblem::Forbidden:
      return gbk("新文件名含有不允许的字符");
    case NameProblem::TooLong:
      return gbk("新文件名超过 255 字节");
    case NameProblem::OuterSpace:
      return gbk("新文件名首尾有空格");
    case NameProblem::OuterDot:
      return gbk("新文件名以“.”开头或结尾");
    case NameProblem::PatternLimit:
      return gbk("正则表达式在此名称上超出匹配限制，未改名");
    case NameProblem::NoMtime:
      return gbk("网盘没有给出这个文件的修改时间（mtime），日期无法写入新文件名");
    case NameProblem::NoCtime:
      return gbk("网盘没有给出这个文件的创建时间（ctime），日期无法写入新文件名");
    case NameProblem::NoLocalMtime:
      return gbk("网盘没有给出这个文件的本地修改时间（localMtime），日期无法写入新文件名");
    case NameProblem::NoLocalCtime:
      return gbk("网盘没有给出这个文件的本地创建时间（localCtime），日期无法写入新文件名");
    case NameProblem::DestNotAbsolute:
      return gbk("目标不是以“/”开头的文件夹路径，或含空的、“.”或“..”段");
    case NameProblem::DestBadName:
      return gbk("目标路径中有不合法的文件夹名");
    case NameProblem::DestIntoItself:
      return gbk("文件夹不能移入或复制到自身或其子文件夹");
    case NameProblem::DestNoMatch:
      return gbk("正则表达式不匹配这个名称，目标中的分组无从取值");
    case NameProblem::DestMoving:
      return gbk("目标在本批要移动的文件夹中");
    case NameProblem::None:
      break;
  }
  return {};
}

Text errnoReason(int errorNumber) {
  switch (errorNumber) {
    case service_errno::kLoginExpired:
      return gbk("登录已失效");
    case service_errno::kNameNotAllowed:
      return gbk("文件名非法或无权访问");
    case service_errno::kNameTaken:
      return gbk("同名文件已存在");
    case service_errno::kNotFound:
      return gbk("文件不存在");
    case service_errno::kShared:
      return gbk("已分享的文件不能重命名");
    case service_errno::kBadParameters:
      return gbk("请求参数错误");
    case service_errno::kTooMany:
    case service_errno::kTooManyFiles:
      return gbk("一次提交的文件过多");
    case service_errno::kTaskRunning:
      return gbk("有其他任务正在进行");
    case service_errno::kPageExpired:
      return gbk("页面已过期");
    case service_errno::kVerification:
      return gbk("需要安全验证");
    case service_errno::kTooFrequent:
      return gbk("操作过于频繁");
    default:
      // Numbers not listed above are shown as they are: error 12 reads 服务拒绝（错误 12）.
      return gbk("服务拒绝（错误 " + std::to_string(errorNumber) + "）");
  }
}

Text refusalStatus(int errorNumber) {
  // The number, in full-width brackets, ends every refusal text. Rate limits and busy answers get
  // their own wording, and the rest reuse errnoReason.
  const std::string number = "（" + std::to_string(errorNumber) + "）";
  switch (errorNumber) {
    case service_errno::kTooFrequent:
      return gbk("网盘限流" + number);
    case service_errno::kTaskRunning:
      return gbk("网盘正忙：有其他任务正在进行" + number);
    default:
      // Any other number reads as its errnoReason text followed by the bracketed number.
      return errnoReason(errorNumber) + gbk(number);
  }
}

Text reasonOf(const RowFacts& row) {
  const RowOutcome& outcome = row.outcome;
  // Each status reads only the notes that fit it: the reason never speaks of another status.
  switch (outcome.status) {
    // A waiting row that the plan keeps from being sent breaks out to the plan's reason below. A
    // row to be sent says nothing until it is in flight, unless it goes with its folder.
    case RowStatus::Waiting:
      if (row.check != Check::Ok) break;  // the plan's reason: why it will not be sent
      if (row.carried) return gbk("随文件夹删除");
      return outcome.note == RowNote::InFlight ? gbk("已发送，等待网盘处理完") : Text();
    case RowStatus::Success:
      // A success carried by a folder reads the same whether the listing (carried) or the outcome
      // note (WithFolder) says so.
      if (row.carried || outcome.note == RowNote::WithFolder) return gbk("随文件夹删除");
      if (outcome.note == RowNote::Confirmed) return gbk("已核对网盘确认完成");
      return {};
    // A skipped row that the plan left out falls through to its check. A row that was to be sent
    // gets its note's reason, or the plain 未发送 when the note names none.
    case RowStatus::Skipped: {
      if (row.check != Check::Ok) break;
      const Text reason = notSentReason(outcome.note);
      return reason.empty() ? gbk("未发送") : reason;
    }
    case RowStatus::Failed: {
      // A note that explains the failure wins over the error number. With no such note and no
      // number, the text only says the service did not complete the row.
      Text reason = outcome.note == RowNote::NotDone ? gbk("任务已结束，核对网盘后确认未完成")
                    : outcome.note == RowNote::NotInBin ? gbk("回收站中已没有此文件")
                    : outcome.errorNumber               ? errnoReason(*outcome.errorNumber)
                                                        : gbk("网盘未完成");
      // A carried row's failure belongs to the folder sent in its place, so the text is prefixed
      // with 文件夹：.
      return row.carried ? gbk("文件夹：") + reason : reason;
    }
    case RowStatus::Unknown: {
      const Text reason = outcome.note == RowNote::SeenNotDone
                              ? gbk("未收到结果，核对网盘时尚未完成（重试或继续时会先核对）")
                              : gbk("未收到结果，尚未确认是否完成（重试或继续时会先核对）");
      return row.carried ? gbk("文件夹：") + reason : reason;
    }
  }
  // A row the plan left out: its check, and which rule it breaks where that is known.
  if (row.check == Check::Unsendable && row.pathProblem != PathProblem::None)
    return pathProblemReason(row.pathProblem);
  // A name problem is used only when the check is about a name or a destination. Otherwise, or
  // when no problem was recorded, the check's own short reason is given.
  if ((row.check == Check::InvalidName || row.check == Check::InvalidDest) &&
      row.nameProblem != NameProblem::None) {
    const Text reason = nameProblemReason(row.nameProblem);
    // A destination whose date the service did not give: the reason names the folder.
    if (row.check == Check::InvalidDest && row.nameProblem >= NameProblem::NoMtime &&
        row.nameProblem <= NameProblem::NoLocalCtime)
      return gbk("目标文件夹：") + reason;
    return reason;
  }
  return checkReason(row.check);
}

std::string groupedNumber(std::size_t number) {
  std::string digits = std::to_string(number);
  // Inserts a space at every third digit from the right and stops before the front. 1234567 has 7
  // digits, so spaces go in at 4 and then at 1, giving 1 234 567. Three digits or fewer get no
  // space.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), " ");
  return digits;
}

}  // namespace netdisk
