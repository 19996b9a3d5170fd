/*
 * Supplies the batch commands' status and dialog texts in GBK. Each text is written here in UTF-8
 * and converted through codepage::utf8ToGbk. The fixed texts are built once on first call and
 * returned by reference, while the counted ones are built on every call.
 */
#include "batch/batch_texts.h"

#include <string>

#include "text/codepage.h"

namespace netdisk::batch_text {
namespace {

Text gbk(std::string_view utf8) { return codepage::utf8ToGbk(utf8); }

}  // namespace

#define NETDISK_BATCH_TEXT(function, utf8) \
  const Text& function() {                 \
    static const Text text = gbk(utf8);    \
    return text;                           \
  }

NETDISK_BATCH_TEXT(waiting, "等待")
NETDISK_BATCH_TEXT(success, "成功")
NETDISK_BATCH_TEXT(failure, "失败")
NETDISK_BATCH_TEXT(replacing, "替换中。。。")
NETDISK_BATCH_TEXT(affixing, "添加中。。。")
NETDISK_BATCH_TEXT(inserting, "插入中。。。")
NETDISK_BATCH_TEXT(renameFinished, "已重命名结束")
NETDISK_BATCH_TEXT(deleting, "删除中。。。")
NETDISK_BATCH_TEXT(nothingToDelete, "没有可删除的文件")
NETDISK_BATCH_TEXT(deleteCancelled, "已取消删除")
NETDISK_BATCH_TEXT(deleteStopped, "删除已停止！")
NETDISK_BATCH_TEXT(deleteCaption, "删除文件")

#undef NETDISK_BATCH_TEXT

Text deleteQuestion(int count) { return gbk("确定删除 " + std::to_string(count) + " 个文件吗？"); }

Text deleteFinished(int succeeded, int failed) {
  // summary already returns GBK, so only the prefix is converted here; deleteFinished(3, 1) gives
  // "删除结束：成功 3，失败 1".
  return gbk("删除结束：") + summary(succeeded, failed);
}

Text summary(int succeeded, int failed) {
  return gbk("成功 " + std::to_string(succeeded) + "，失败 " + std::to_string(failed));
}

}  // namespace netdisk::batch_text
