#pragma once

#include <cstdint>
#include <string>

// How the front ends show what the service tells of a file (UTF-8).
namespace netdisk {

/// A size in the units a file manager uses, 1 024-based: "0 B", "532 B", "1.5 KB", "12.0 MB",
/// "2.00 GB"; empty when unknown (negative).
std::string sizeText(std::int64_t bytes);
/// Seconds since the epoch as local "YYYY-MM-DD HH:MM" (with ":SS" when asked); empty when
/// unknown (negative).
std::string timeText(std::int64_t seconds, bool withSeconds = false);

}  // namespace netdisk
