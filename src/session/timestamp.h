#pragma once

#include <optional>

#include "text/text.h"

namespace netdisk {

struct LocalDateTime {
  int year, month, day, hour, minute, second;
};

/// Seconds since the local time 1970-01-01 08:00:00 (now when `time` is absent), then "000";
/// the first ten characters when `tenDigits`.
Text unixTimestampText(std::optional<LocalDateTime> time, bool tenDigits);

}  // namespace netdisk
