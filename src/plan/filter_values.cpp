/*
 * Turns the filter's typed bounds into numbers: dates as local seconds since the epoch and sizes
 * as bytes. readFilterBounds trims spaces from each of the four texts, leaves a bound at -1 when
 * its text is empty or unreadable, and keeps only the first error message, which names the field
 * and the shape it wants.
 */
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>

#include "plan/requests.h"

namespace netdisk {

std::optional<std::int64_t> readLocalDate(std::string_view text) {
  // Exactly YYYY-MM-DD or YYYY-MM-DDTHH:MM, digits where the digits go.
  static constexpr std::string_view kDate = "dddd-dd-dd", kTime = "dddd-dd-ddTdd:dd";
  // The length picks the shape: ten characters must be a date, and any other length is held to the
  // sixteen of a date with a time, so "2024-5-1" fails the length check.
  const std::string_view shape = text.size() == kDate.size() ? kDate : kTime;
  if (text.size() != shape.size()) return std::nullopt;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return std::nullopt;
  }
  const auto number = [&](std::size_t at, std::size_t length) {
    return std::stoi(std::string(text.substr(at, length)));
  };
  std::tm local{};
  local.tm_year = number(0, 4) - 1900;
  local.tm_mon = number(5, 2) - 1;
  local.tm_mday = number(8, 2);
  if (shape == kTime) {
    local.tm_hour = number(11, 2);
    local.tm_min = number(14, 2);
  }
  local.tm_isdst = -1;  // as the local time zone had it that day
  const int month = local.tm_mon, day = local.tm_mday, hour = local.tm_hour, minute = local.tm_min;
  // Digits alone leave these ranges open: 2024-13-01 stops here, while 2024-02-30 passes and is
  // caught after mktime.
  if (month < 0 || month > 11 || day < 1 || day > 31 || hour > 23 || minute > 59)
    return std::nullopt;
  const std::time_t seconds = std::mktime(&local);
  // A day the month does not have (2月30日) comes back as another day.
  if (seconds == static_cast<std::time_t>(-1) || local.tm_mon != month || local.tm_mday != day)
    return std::nullopt;
  return static_cast<std::int64_t>(seconds);
}

std::optional<std::int64_t> readSize(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t unit = 1;
  switch (text.back()) {
    case 'k':
    case 'K':
      unit = std::int64_t{1} << 10;
      break;
    case 'm':
    case 'M':
      unit = std::int64_t{1} << 20;
      break;
    case 'g':
    case 'G':
      unit = std::int64_t{1} << 30;
      break;
    default:
      break;
  }
  if (unit != 1) text.remove_suffix(1);
  // At most 18 digits keep the running number below the int64 limit, so only the multiplication by
  // the unit can overflow; a lone "K" is empty here and refused.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  // With G the largest accepted number is 8589934591; "10M" gives 10 × 1048576 = 10485760.
  if (number > std::numeric_limits<std::int64_t>::max() / unit) return std::nullopt;
  return number * unit;
}

bool readFilterBounds(const FilterBoundTexts& texts, Filter& filter, std::string& error) {
  const auto trimmed = [](std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
  };
  const auto bound = [&](const std::string& given, auto read, const char* field, const char* shape,
                         std::int64_t& into) {
    const std::string_view text = trimmed(given);
    // -1 means no bound, which passesFilter tests with >= 0.
    into = -1;
    if (text.empty()) return true;
    const std::optional<std::int64_t> value = read(text);
    if (value) {
      into = *value;
      return true;
    }
    if (error.empty()) error = std::string("“") + field + "”" + shape;
    return false;
  };
  const char* date = "不是日期：请写成 2024-05-01 或 2024-05-01T08:30";
  const char* size = "不是大小：请写成字节数，或整数加 K、M、G（如 10M）";
  error.clear();
  bool good = bound(texts.newer, readLocalDate, "修改于…及以后", date, filter.newer);
  // Each call comes before `&& good` so that every field is read and reset even after an earlier
  // one fails.
  good = bound(texts.older, readLocalDate, "修改于…以前", date, filter.older) && good;
  good = bound(texts.minSize, readSize, "至少", size, filter.minSize) && good;
  good = bound(texts.maxSize, readSize, "至多", size, filter.maxSize) && good;
  return good;
}

}  // namespace netdisk
