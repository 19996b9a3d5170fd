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
  part("等待", counts.waiting - counts.inFlight);
  text += "（共 " + groupedNumber(counts.total) + "）";
  return codepage::utf8ToGbk(text);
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
    if (seconds % 3600 >= 60) text += " " + std::to_string(seconds % 3600 / 60) + " 分钟";
  }
  return codepage::utf8ToGbk(text);
}

}  // namespace netdisk
