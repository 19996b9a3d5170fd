#include "plan/counter.h"

#include <charconv>
#include <limits>

#include "text/codepage.h"

namespace netdisk {
namespace {

// Reads "start=S,increment=I,padding=P" (each part optional, any order); false with `error`.
bool readCounter(std::string_view inside, Counter& counter, RuleError& error) {
  while (!inside.empty()) {
    const std::size_t comma = inside.find(',');
    const std::string_view part = inside.substr(0, comma);
    inside = comma == std::string_view::npos ? std::string_view() : inside.substr(comma + 1);
    const std::size_t equals = part.find('=');
    const std::string_view key = part.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1);
    long long number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
      error.fault = RuleFault::CounterPart;
      error.detail = codepage::gbkToUtf8(part);
      return false;
    }
    if (key == "start") {
      counter.start = number;
    } else if (key == "increment") {
      counter.increment = number;
    } else if (key == "padding") {
      if (number < 0 || number > 30) {
        error.fault = RuleFault::CounterPadding;
        return false;
      }
      counter.padding = static_cast<int>(number);
    } else {
      error.fault = RuleFault::CounterKey;
      error.detail = codepage::gbkToUtf8(key);
      return false;
    }
  }
  return true;
}

}  // namespace

bool Counter::fits(std::size_t rows) const {
  if (rows == 0) return true;
  if (rows - 1 > static_cast<std::size_t>(std::numeric_limits<long long>::max())) return false;
  // The numbers run in a line: the first and the last are the ends.
  long long travel = 0, last = 0;
  return !__builtin_mul_overflow(static_cast<long long>(rows - 1), increment, &travel) &&
         !__builtin_add_overflow(start, travel, &last);
}

Text Counter::at(std::size_t index) const {
  const long long value = start + static_cast<long long>(index) * increment;
  // The magnitude as unsigned: the most negative number has no positive counterpart.
  const unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
  std::string digits = std::to_string(magnitude);
  if (digits.size() < static_cast<std::size_t>(padding))
    digits.insert(0, static_cast<std::size_t>(padding) - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

void CountedText::expand(std::size_t index, Text& out) const {
  out += literals[0];
  for (std::size_t i = 0; i < counters.size(); ++i) {
    out += counters[i].at(index);
    out += literals[i + 1];
  }
}

std::optional<CountedText> parseCounters(std::string_view text, bool keepDollars,
                                         RuleError& error) {
  CountedText counted;
  for (std::size_t i = 0; i < text.size();) {
    // Two-byte characters are taken whole: a GBK trail byte may be "{" or "}".
    if (codepage::characterSize(text, i) == 2) {
      counted.literals.back().append(text.substr(i, 2));
      i += 2;
      continue;
    }
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '$') {
      counted.literals.back() += keepDollars ? "$$" : "$";
      i += 2;
      continue;
    }
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '{') {
      std::size_t close = i + 2;
      while (close < text.size() && text[close] != '}')
        close += codepage::characterSize(text, close);
      if (close >= text.size()) close = std::string_view::npos;
      const std::string_view inside =
          close == std::string_view::npos ? std::string_view() : text.substr(i + 2, close - i - 2);
      // A counter is empty or holds "="; anything else is a group name, handed on.
      if (close != std::string_view::npos && (inside.empty() || inside.find('=') != inside.npos)) {
        Counter counter;
        if (!readCounter(inside, counter, error)) return std::nullopt;
        counted.counters.push_back(counter);
        counted.literals.emplace_back();
        i = close + 1;
        continue;
      }
    }
    counted.literals.back() += text[i];
    ++i;
  }
  return counted;
}

}  // namespace netdisk
