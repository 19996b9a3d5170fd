/*
 * Puts a batch's or a search's progress into GBK text, estimates the seconds a batch has left, and
 * writes a span of seconds in words. Each text is built in UTF-8 and converted once at the end.
 */
#include "run/run_counts.h"

#include <string>

#include "listing/row_texts.h"
#include "text/codepage.h"

namespace netdisk {

Text countsText(const RunCounts& counts) {
  std::string text =
      "成功 " + groupedNumber(counts.succeeded) + "，失败 " + groupedNumber(counts.failed);
  const auto part = [&text](const char* word, std::size_t number) {
    if (number > 0) text += std::string("，") + word + " " + groupedNumber(number);
  };
  part("未知", counts.unknown);
  part("跳过", counts.skipped);
  part("处理中", counts.inFlight);
  // waiting includes the rows in flight, so the difference is the rows not yet sent, and the parts
  // still add up to total.
  part("等待", counts.waiting - counts.inFlight);
  text += "（共 " + groupedNumber(counts.total) + "）";
  return codepage::utf8ToGbk(text);
}

Text searchCountsText(const RunCounts& counts) {
  return codepage::utf8ToGbk(counts.pages > 0 ? "第 " + groupedNumber(counts.pages) +
                                                    " 页，已列出 " + groupedNumber(counts.done)
                                              : "已列出 " + groupedNumber(counts.done));
}

std::optional<long long> secondsLeft(const RunCounts& counts, double elapsedSeconds) {
  const std::size_t finished = counts.succeeded + counts.failed;
  if (counts.waiting == 0 || finished == 0) return std::nullopt;
  const double perRow = elapsedSeconds / static_cast<double>(finished);
  // For example, 10 rows finished in 30 s with 50 waiting gives 3 s per row, 150 + 1 = 151,
  // rounded up to 180. The +1 keeps an estimate below a second from showing 0.
  auto left = static_cast<long long>(perRow * static_cast<double>(counts.waiting)) + 1;
  if (left >= 60) left = (left + 59) / 60 * 60;
  return left;
}

Text durationText(long long seconds) {
  seconds = seconds < 0 ? 0 : seconds;
  std::string text;
  if (seconds < 60) {
    text = std::to_string(seconds) + " 秒";
  } else if (seconds < 3600) {
    text = std::to_string(seconds / 60) + " 分钟";
  } else {
    text = std::to_string(seconds / 3600) + " 小时";
    // Minutes follow the hours only when at least one remains, so 3,659 seconds shows hours alone.
    if (seconds % 3600 >= 60) text += " " + std::to_string(seconds % 3600 / 60) + " 分钟";
  }
  return codepage::utf8ToGbk(text);
}

}  // namespace netdisk
