#include "listing/row_texts.h"

#include <string>

#include "listing/name_check.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

Text gbk(std::string_view utf8) { return codepage::utf8ToGbk(utf8); }

Text nameProblemReason(const Text& newName) {
  switch (nameProblem(newName)) {
    case NameProblem::Empty:
      return gbk("新文件名为空");
    case NameProblem::Forbidden:
      return gbk("新文件名含有不允许的字符");
    case NameProblem::TooLong:
      return gbk("新文件名超过 255 字节");
    case NameProblem::OuterSpace:
      return gbk("新文件名首尾有空格");
    case NameProblem::None:
      break;
  }
  return checkReason(Check::InvalidName);
}

}  // namespace

const Text& statusText(RowStatus status) {
  static const Text texts[] = {gbk("等待"), gbk("成功"), gbk("失败"), gbk("未知"), gbk("跳过")};
  return texts[static_cast<int>(status)];
}

const char* statusWord(RowStatus status) {
  static const char* const words[] = {"waiting", "success", "failed", "unknown", "skipped"};
  return words[static_cast<int>(status)];
}

const char* checkWord(Check check) {
  static const char* const words[] = {"ok",           "unchanged", "excluded", "not-matching",
                                      "invalid-name", "duplicate", "exists",   "unsendable",
                                      "not-selected", "folder"};
  return words[static_cast<int>(check)];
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
  }
  return {};
}

Text errnoReason(int errorNumber) {
  switch (errorNumber) {
    case -6:
      return gbk("登录已失效");
    case -7:
      return gbk("文件名非法或无权访问");
    case -8:
      return gbk("同名文件已存在");
    case -9:
      return gbk("文件不存在");
    case -22:
      return gbk("已分享的文件不能重命名");
    case 2:
      return gbk("请求参数错误");
    case 3:
    case 31075:
      return gbk("一次提交的文件过多");
    case 111:
      return gbk("有其他任务正在进行");
    case 112:
      return gbk("页面已过期");
    case 132:
      return gbk("需要安全验证");
    case 31034:
      return gbk("操作过于频繁");
    default:
      return gbk("服务拒绝（错误 " + std::to_string(errorNumber) + "）");
  }
}

Text reasonOf(const ListedFile& row) {
  switch (row.status) {
    case RowStatus::Waiting:
    case RowStatus::Success:
      return {};
    case RowStatus::Skipped:
      if (row.check == Check::InvalidName) return nameProblemReason(row.newName);
      if (row.check != Check::Ok) return checkReason(row.check);
      break;
    case RowStatus::Failed:
    case RowStatus::Unknown:
      break;
  }
  switch (row.note) {
    case RowNote::Stopped:
      return gbk("已停止，未发送");
    case RowNote::LoginExpired:
      return gbk("登录已失效，未发送");
    case RowNote::Verification:
      return gbk("需要安全验证，未发送");
    case RowNote::NoAnswer:
      return gbk("未收到结果，无法确认是否完成");
    case RowNote::Refused:
    case RowNote::None:
      break;
  }
  if (row.errorNumber) return errnoReason(*row.errorNumber);
  return {};
}

std::string groupedNumber(std::size_t number) {
  std::string digits = std::to_string(number);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), " ");
  return digits;
}

}  // namespace netdisk
