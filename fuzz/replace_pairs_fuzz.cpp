// replacePairs with one to five pairs and the optional arguments taken from the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "text/text.h"

// Builds one replacePairs call from the input. The result is not checked, so only a crash or
// sanitizer report fails.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int pairCount = in.ConsumeIntegralInRange(1, 5);
  // Each optional is either absent or drawn from a small range that includes negative values, so
  // unset, negative and past-the-end counts and starts all get tried.
  const std::optional<int> count =
      in.ConsumeBool() ? std::optional<int>(in.ConsumeIntegralInRange(-2, 50)) : std::nullopt;
  const std::optional<int> start =
      in.ConsumeBool() ? std::optional<int>(in.ConsumeIntegralInRange(-2, 300)) : std::nullopt;
  // This gives three cases: unset, true or false.
  const std::optional<bool> caseSensitive =
      in.ConsumeBool() ? std::optional<bool>(in.ConsumeBool()) : std::nullopt;
  std::string finds[5];
  std::string replacements[5];
  for (int i = 0; i < pairCount; ++i) {
    // A find may come out empty. Slots past pairCount stay empty and are never passed.
    finds[i] = in.ConsumeRandomLengthString(8);
    replacements[i] = in.ConsumeRandomLengthString(4);
  }
  // The text is whatever is left once the settings and pairs have been taken.
  const std::string text = in.ConsumeRemainingBytesAsString();
  // Each pair may grow the text up to four-fold; keep the worst case small.
  if (text.size() > 128) return 0;
  const std::string* f = finds;
  const std::string* r = replacements;
  // The pairs go as a braced list whose length is fixed where it is written, so each count from 1
  // to 5 needs its own call; the default case is 5.
  switch (pairCount) {
    case 1:
      netdisk::replacePairs(text, {{f[0], r[0]}}, count, start, caseSensitive);
      break;
    case 2:
      netdisk::replacePairs(text, {{f[0], r[0]}, {f[1], r[1]}}, count, start, caseSensitive);
      break;
    case 3:
      netdisk::replacePairs(text, {{f[0], r[0]}, {f[1], r[1]}, {f[2], r[2]}}, count, start,
                            caseSensitive);
      break;
    case 4:
      netdisk::replacePairs(text, {{f[0], r[0]}, {f[1], r[1]}, {f[2], r[2]}, {f[3], r[3]}}, count,
                            start, caseSensitive);
      break;
    default:
      netdisk::replacePairs(text,
                            {{f[0], r[0]}, {f[1], r[1]}, {f[2], r[2]}, {f[3], r[3]}, {f[4], r[4]}},
                            count, start, caseSensitive);
      break;
  }
  return 0;
}
