#include "text/codepage_tables.h"

#include <iconv.h>

namespace netdisk::codepage::detail {
namespace {

// Code page 936 as the platform's iconv names it; "CP936" carries the euro sign at 0x80 as
// Windows does. Older C libraries only know "GBK".
const char* gbkCharsetName() {
  static const char* const name = [] {
    iconv_t cd = iconv_open("UTF-16LE", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "GBK";
    iconv_close(cd);
    return "CP936";
  }();
  return name;
}

// Converts `in` with `cd`; false when iconv rejects it or the result does not fit `out`.
bool convertOne(iconv_t cd, const char* in, size_t inSize, char* out, size_t outCapacity,
                size_t* outSize) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* inPtr = const_cast<char*>(in);
  char* outPtr = out;
  size_t inLeft = inSize;
  size_t outLeft = outCapacity;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
    return false;
  // Flush any pending shift state; GBK and UTF-16LE have none, so this writes nothing.
  if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
  *outSize = outCapacity - outLeft;
  return true;
}

void buildTables(Tables& t) {
  const char* gbk = gbkCharsetName();
  iconv_t toUtf16 = iconv_open("UTF-16LE", gbk);
  iconv_t fromUtf16 = iconv_open(gbk, "UTF-16LE");

  for (unsigned c = 0; c < 0x80; ++c) t.toGbk[c] = GbkChar{{static_cast<char>(c), 0}, 1};
  if (toUtf16 != reinterpret_cast<iconv_t>(-1)) {
    char out[8];
    size_t size = 0;
    const char single = static_cast<char>(0x80);
    if (convertOne(toUtf16, &single, 1, out, sizeof out, &size) && size == 2)
      t.unit80 = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                       static_cast<unsigned char>(out[1]) << 8);
    for (unsigned lead = kLeadFirst; lead <= kLeadLast; ++lead) {
      for (unsigned trail = kTrailFirst; trail <= kTrailLast; ++trail) {
        const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        // Only a code that gives exactly one unit counts; anything else stays unmapped.
        if (!convertOne(toUtf16, in, 2, out, sizeof out, &size) || size != 2) continue;
        t.toUnit[(lead - kLeadFirst) * kTrailCount + (trail - kTrailFirst)] = static_cast<char16_t>(
            static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
      }
    }
    iconv_close(toUtf16);
  }
  if (fromUtf16 != reinterpret_cast<iconv_t>(-1)) {
    for (unsigned unit = 0x80; unit < 0x10000; ++unit) {
      if (unit >= 0xD800 && unit <= 0xDFFF) continue;  // surrogates have no GBK form
      const char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
      char out[8];
      size_t size = 0;
      if (!convertOne(fromUtf16, in, 2, out, sizeof out, &size) || size == 0 || size > 2) continue;
      t.toGbk[unit] = GbkChar{{out[0], size == 2 ? out[1] : '\0'}, static_cast<uint8_t>(size)};
    }
    iconv_close(fromUtf16);
  }
}

// The user-defined areas of code page 936, which Windows maps in order onto the Private Use Area
// from U+E000 and iconv leaves unmapped; codes that iconv does map keep their mapping.
void addUserDefinedAreas(Tables& t) {
  char16_t unit = 0xE000;
  const auto add = [&](unsigned lead, unsigned trail) {
    char16_t& slot = t.toUnit[(lead - kLeadFirst) * kTrailCount + (trail - kTrailFirst)];
    if (slot == kNoUnit && t.toGbk[unit].size == 0) {
      slot = unit;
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
