#pragma once

#include <array>
#include <bitset>
#include <cstddef>

#include "text/codepage.h"

// The lookup tables behind the codepage conversions, built once from the checked-in table.
namespace netdisk::codepage::detail {

inline constexpr unsigned kLeadFirst = 0x81;
inline constexpr unsigned kLeadLast = 0xFE;
inline constexpr unsigned kTrailFirst = 0x40;
inline constexpr unsigned kTrailLast = 0xFE;
inline constexpr unsigned kTrailCount = kTrailLast - kTrailFirst + 1;
inline constexpr char16_t kNoUnit = 0;  // a double-byte code without a mapping

struct Tables {
  // Double-byte code (lead, trail) to its UTF-16 unit, kNoUnit when unmapped.
  std::array<char16_t, (kLeadLast - kLeadFirst + 1) * kTrailCount> toUnit{};
  // The single byte 0x80 (the euro sign in CP936), kNoUnit when the charset lacks it.
  char16_t unit80 = kNoUnit;
  std::array<GbkChar, 65536> toGbk{};
  // The double-byte codes of the user-defined areas given a unit of the Private Use Area here
  // (Windows does; GBK itself leaves them unmapped).
  std::bitset<(kLeadLast - kLeadFirst + 1) * kTrailCount> userDefined;
};

/// The tables, built on first use (thread-safe).
const Tables& tables();

/// Where the double-byte code (lead, trail) sits in the tables; both bytes in their ranges.
inline std::size_t codeIndex(unsigned lead, unsigned trail) {
  return (lead - kLeadFirst) * kTrailCount + (trail - kTrailFirst);
}

/// The unit of the double-byte code (lead, trail), kNoUnit when it has none.
inline char16_t doubleByteUnit(const Tables& t, unsigned char lead, unsigned char trail) {
  if (lead < kLeadFirst || lead > kLeadLast || trail < kTrailFirst || trail > kTrailLast)
    return kNoUnit;
  return t.toUnit[codeIndex(lead, trail)];
}

}  // namespace netdisk::codepage::detail
