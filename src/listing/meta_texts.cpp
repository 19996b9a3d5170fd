#include "listing/meta_texts.h"

#include <cstdio>
#include <ctime>

#include "platform/platform.h"

namespace netdisk {

std::string sizeText(std::int64_t bytes) {
  if (bytes < 0) return {};
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB"};
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  for (; value >= 1024 && unit < 4; ++unit) value /= 1024;
  // Three significant digits: 1.50 KB, 15.0 MB, 150 GB; what would round to four (1 000 KB and
  // more) is told in the next unit.
  if (value >= 999.5 && unit < 4) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  const char* format = value < 10 ? "%.2f %s" : value < 100 ? "%.1f %s" : "%.0f %s";
  std::snprintf(text, sizeof text, format, value, kUnits[unit]);
  return text;
}

std::string timeText(std::int64_t seconds, bool withSeconds) {
  if (seconds < 0) return {};
  const std::tm local = platform::localTime(static_cast<std::time_t>(seconds));
  char text[32];
  std::strftime(text, sizeof text, withSeconds ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace netdisk
