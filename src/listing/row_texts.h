#pragma once

#include <cstddef>
#include <string>

#include "listing/listed_file.h"
#include "listing/name_check.h"
#include "listing/row_state.h"
#include "text/text.h"

// The texts the front ends show for a row (GBK): its status and why it ended so.
namespace netdisk {

/// 等待, 成功, 失败, 未知, 跳过
const Text& statusText(RowStatus status);
/// The status a row shows: 处理中 for a waiting row already sent, else its status's word.
Text rowStatusText(const RowOutcome& outcome);
/// 已完成, 未完成, 未发送, 已放弃, 记录损坏
Text runStateText(RunState state);
/// The short reason of a check that keeps a row from being sent; empty for Ok.
Text checkReason(Check check);
/// Why a listed path cannot be sent safely; empty for None.
Text pathProblemReason(PathProblem problem);
/// Which rule a new name breaks; empty for None.
Text nameProblemReason(NameProblem problem);
/// The reason the service gives with an error number (the table of its answers).
Text errnoReason(int errorNumber);
/// A refusal as the status says it while the call waits to try again, its number shown:
/// "网盘限流（31034）", "网盘正忙：有其他任务正在进行（111）".
Text refusalStatus(int errorNumber);

/// What a row's reason is made of: its listing, its check and its outcome.
struct RowFacts {
  Check check = Check::Ok;
  PathProblem pathProblem = PathProblem::None;
  NameProblem nameProblem = NameProblem::None;
  bool carried = false;  // a delete sends a folder in its place
  RowOutcome outcome;
};

/// Why the row stands as it does; empty for a waiting row to send or a plain success. It always
/// agrees with the status: a skipped row says why it was not sent, a failed one why it failed,
/// an unknown one what is not known.
Text reasonOf(const RowFacts& row);
/// A whole number with a space between groups of three digits: "1 234".
std::string groupedNumber(std::size_t number);

}  // namespace netdisk
