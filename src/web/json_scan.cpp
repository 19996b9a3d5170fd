#include "web/json_scan.h"

namespace netdisk::json_scan {
namespace {

std::size_t skipSpace(std::string_view json, std::size_t at) {
  while (at < json.size() &&
         (json[at] == ' ' || json[at] == '\t' || json[at] == '\n' || json[at] == '\r'))
    ++at;
  return at;
}

// The end of the string that begins at `at` (its opening quote), past its closing quote.
std::optional<std::size_t> stringEnd(std::string_view json, std::size_t at) {
  for (std::size_t i = at + 1; i < json.size(); ++i) {
    if (json[i] == '\\') {
      ++i;
    } else if (json[i] == '"') {
      return i + 1;
    }
  }
  return std::nullopt;
}

// Splits the inside of an object or array, whose opening bracket is at `at`, at its top-level
// commas; gives the parts (trimmed) and checks the closing bracket ends the text.
std::optional<std::vector<std::string_view>> parts(std::string_view json, char open, char close) {
  std::size_t at = skipSpace(json, 0);
  if (at >= json.size() || json[at] != open) return std::nullopt;
  std::vector<std::string_view> found;
  at = skipSpace(json, at + 1);
  if (at < json.size() && json[at] == close)
    return skipSpace(json, at + 1) == json.size() ? std::optional(found) : std::nullopt;
  while (true) {
    const std::size_t begin = skipSpace(json, at);
    std::size_t end = begin;
    // A member is "key": value; an element is a value.
    if (open == '{') {
      if (begin >= json.size() || json[begin] != '"') return std::nullopt;
      const auto keyEnd = stringEnd(json, begin);
      if (!keyEnd) return std::nullopt;
      end = skipSpace(json, *keyEnd);
      if (end >= json.size() || json[end] != ':') return std::nullopt;
      ++end;
    }
    const auto valueStop = valueEnd(json, end);
    if (!valueStop) return std::nullopt;
    found.push_back(json.substr(begin, *valueStop - begin));
    at = skipSpace(json, *valueStop);
    if (at >= json.size()) return std::nullopt;
    if (json[at] == close) break;
    if (json[at] != ',') return std::nullopt;
    ++at;
  }
  return skipSpace(json, at + 1) == json.size() ? std::optional(found) : std::nullopt;
}

}  // namespace

std::optional<std::size_t> valueEnd(std::string_view json, std::size_t at) {
  at = skipSpace(json, at);
  if (at >= json.size()) return std::nullopt;
  if (json[at] == '"') return stringEnd(json, at);
  if (json[at] != '{' && json[at] != '[') {
    // A number, true, false or null: up to the next delimiter.
    std::size_t end = at;
    while (end < json.size() && json[end] != ',' && json[end] != '}' && json[end] != ']' &&
           json[end] != ' ' && json[end] != '\n' && json[end] != '\r' && json[end] != '\t')
      ++end;
    return end > at ? std::optional(end) : std::nullopt;
  }
  int depth = 0;
  for (std::size_t i = at; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '"') {
      const auto end = stringEnd(json, i);
      if (!end) return std::nullopt;
      i = *end - 1;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (--depth == 0) return i + 1;
    }
  }
  return std::nullopt;
}

std::optional<std::vector<std::pair<std::string_view, std::string_view>>> objectMembers(
    std::string_view json) {
  const auto members = parts(json, '{', '}');
  if (!members) return std::nullopt;
  std::vector<std::pair<std::string_view, std::string_view>> split;
  for (const std::string_view member : *members) {
    const std::size_t keyEnd = *stringEnd(member, 0);
    const std::size_t colon = member.find(':', keyEnd);
    std::size_t value = skipSpace(member, colon + 1);
    split.emplace_back(member.substr(1, keyEnd - 2), member.substr(value));
  }
  return split;
}

std::optional<std::vector<std::string_view>> arrayElements(std::string_view json) {
  return parts(json, '[', ']');
}

}  // namespace netdisk::json_scan
