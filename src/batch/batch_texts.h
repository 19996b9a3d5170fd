#pragma once

#include "text/text.h"

// The fixed texts the batch commands show, in GBK.
namespace netdisk::batch_text {

const Text& waiting();         // 等待
const Text& success();         // 成功
const Text& failure();         // 失败
const Text& replacing();       // 替换中。。。
const Text& affixing();        // 添加中。。。
const Text& inserting();       // 插入中。。。
const Text& renameFinished();  // 已重命名结束
const Text& deleting();        // 删除中。。。
const Text& nothingToDelete();
const Text& deleteCancelled();
const Text& deleteStopped();  // 删除已停止！
const Text& deleteCaption();
/// "确定删除 N 个文件吗？"
Text deleteQuestion(int count);
/// "删除结束：成功 n，失败 m"
Text deleteFinished(int succeeded, int failed);
/// "成功 n，失败 m"
Text summary(int succeeded, int failed);

}  // namespace netdisk::batch_text
