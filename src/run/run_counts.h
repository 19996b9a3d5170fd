#pragma once

#include <cstddef>
#include <optional>

#include "text/text.h"

// How far a search or a batch has come, and the words every front end says it in.
namespace netdisk {

/// A search's rows so far, or a batch's rows by where they stand. For a batch every row is in
/// exactly one of succeeded, failed, unknown, skipped and waiting, so they add up to total.
struct RunCounts {
  std::size_t done = 0;   // a search: rows listed; a batch: rows with a final outcome
  std::size_t total = 0;  // a batch: every row it shows; 0 for a search
  std::size_t failed = 0;
  std::size_t succeeded = 0;
  std::size_t unknown = 0;   // no outcome known (being looked up, or left so)
  std::size_t skipped = 0;   // not sent: the plan's checks, a stop
  std::size_t waiting = 0;   // no outcome yet
  std::size_t inFlight = 0;  // of the waiting rows, those sent whose task has not answered
  std::size_t pages = 0;     // pages answered (a search)
};

/// A batch's counts in one line (GBK) whose parts add up to its total: "成功 120，失败 3，处理中
/// 100，等待 77（共 300）". Parts that are 0 are left out, but for 成功 and 失败.
Text countsText(const RunCounts& counts);
/// A search's progress (GBK): "第 3 页，已列出 300", or "已列出 300" before a page answered.
Text searchCountsText(const RunCounts& counts);
/// The seconds a batch has left, at the pace its rows with an outcome came in `elapsedSeconds`:
/// whole minutes (rounded up) from a minute on; none before the first outcome (a task sent
/// but not ended says nothing of the pace) or when nothing waits.
std::optional<long long> secondsLeft(const RunCounts& counts, double elapsedSeconds);
/// A span of time to read (GBK): "45 秒", "3 分钟", "1 小时 5 分钟".
Text durationText(long long seconds);

}  // namespace netdisk
