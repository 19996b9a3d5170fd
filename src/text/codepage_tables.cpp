#include "text/codepage_tables.h"

#include <cstddef>
#include <tuple>

namespace netdisk::codepage::detail {
namespace {

// Code page 936 as glibc's iconv gives it (CP936: GBK with the euro sign at 0x80), checked in so
// that every platform converts names identically.
#include "text/gbk_table.inc"

void buildTables(Tables& t) {
  static_assert(sizeof kGbkToUnit / sizeof kGbkToUnit[0] == std::tuple_size_v<decltype(t.toUnit)>);
  for (unsigned c = 0; c < 0x80; ++c) t.toGbk[c] = GbkChar{{static_cast<char>(c), 0}, 1};
  t.unit80 = kGbkUnit80;
  for (unsigned lead = kLeadFirst; lead <= kLeadLast; ++lead) {
    for (unsigned trail = kTrailFirst; trail <= kTrailLast; ++trail) {
      const std::size_t at = codeIndex(lead, trail);
      const char16_t unit = kGbkToUnit[at];
      t.toUnit[at] = unit;
      // The way back is the first code of a unit, but for the exceptions below.
      if (unit != kNoUnit && t.toGbk[unit].size == 0)
        t.toGbk[unit] = GbkChar{{static_cast<char>(lead), static_cast<char>(trail)}, 2};
    }
  }
  for (const auto& [unit, code] : kGbkBackExceptions) {
    if (code == 0)
      t.toGbk[unit] = GbkChar{};
    else if (code < 0x100)
      t.toGbk[unit] = GbkChar{{static_cast<char>(code), 0}, 1};
    else
      t.toGbk[unit] = GbkChar{{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}, 2};
  }
}

// The user-defined areas of code page 936, which Windows maps in order onto the Private Use Area
// from U+E000 and iconv leaves unmapped; codes that iconv does map keep their mapping.
void addUserDefinedAreas(Tables& t) {
  char16_t unit = 0xE000;
  const auto add = [&](unsigned lead, unsigned trail) {
    char16_t& slot = t.toUnit[codeIndex(lead, trail)];
    if (slot == kNoUnit && t.toGbk[unit].size == 0) {
      slot = unit;
      t.userDefined[codeIndex(lead, trail)] = true;
      t.toGbk[unit] = GbkChar{{static_cast<char>(lead), static_cast<char>(trail)}, 2};
    }
    ++unit;
  };
  for (unsigned lead = 0xAA; lead <= 0xAF; ++lead)
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) add(lead, trail);
  for (unsigned lead = 0xF8; lead <= 0xFE; ++lead)
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) add(lead, trail);
  for (unsigned lead = 0xA1; lead <= 0xA7; ++lead)
    for (unsigned trail = 0x40; trail <= 0xA0; ++trail)
      if (trail != 0x7F) add(lead, trail);
}

}  // namespace

// The initialisation of a function-local static is thread-safe and, once
// done, costs a single load, which matters for the per-character lookups.
const Tables& tables() {
  static const Tables* const instance = [] {
    auto* t = new Tables();
    buildTables(*t);
    addUserDefinedAreas(*t);
    return t;
  }();
  return *instance;
}

}  // namespace netdisk::codepage::detail
