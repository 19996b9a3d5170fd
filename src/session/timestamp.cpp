#include "session/timestamp.h"

#include <ctime>
#include <string>
#include "platform/platform.h"

namespace netdisk {
namespace {

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
long long daysFromCivil(long long year, long long month, long long day) {
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  const long long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

LocalDateTime localNow() {
  const std::time_t now = std::time(nullptr);
  const std::tm local = platform::localTime(now);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace

Text unixTimestampText(std::optional<LocalDateTime> time, bool tenDigits) {
  const LocalDateTime t = time ? *time : localNow();
  // The base is the local time 1970-01-01 08:00:00.
  const long long seconds = daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600LL +
                            t.minute * 60LL + t.second - 8 * 3600LL;
  // Date-time values carry whole seconds: the milliseconds are always "000".
  Text full = std::to_string(seconds) + "000";
  if (tenDigits && full.size() > 10) full.resize(10);
  return full;
}

}  // namespace netdisk
