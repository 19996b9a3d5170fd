/*
 * Judges service answers by exact-case substring search alone, with no parsing. The status tests
 * feed the polling rules; isCompleteAnswer instead scans the raw body's brackets and strings
 * before its own errno search.
 */
#include "batch/task_answer.h"

namespace netdisk {
namespace {

constexpr std::string_view kTaskIdMarker = "taskid\":";

bool holds(std::string_view answer, std::string_view word) { return findText(answer, word) != -1; }

}  // namespace

std::optional<Text> taskIdOf(std::string_view answer) {
  if (!holds(answer, kTaskIdMarker)) return std::nullopt;
  return textBetween(answer, kTaskIdMarker, "}");
}

bool saysSuccess(std::string_view answer) { return holds(answer, "success"); }
bool saysFailed(std::string_view answer) { return holds(answer, "failed"); }
bool saysPending(std::string_view answer) { return holds(answer, "pending"); }
bool saysRunning(std::string_view answer) { return holds(answer, "running"); }

bool saysNothing(std::string_view answer) {
  return !saysSuccess(answer) && !saysFailed(answer) && !saysPending(answer) &&
         !saysRunning(answer);
}

bool saysEnded(std::string_view answer) { return saysSuccess(answer) || saysFailed(answer); }

bool renamePollsAfter(std::string_view firstAnswer) {
  // A rename keeps polling after "pending", or after "running" unless "failed" also appears.
  return saysPending(firstAnswer) || (saysRunning(firstAnswer) && !saysFailed(firstAnswer));
}

bool deletePollsAfter(std::string_view firstAnswer) {
  // A delete keeps polling unless its first answer holds "failed" without "pending".
  return saysPending(firstAnswer) || !saysFailed(firstAnswer);
}

}  // namespace netdisk

namespace netdisk {

bool isCompleteAnswer(std::string_view body) {
  const size_t first = body.find_first_not_of(" \t\r\n");
  const size_t last = body.find_last_not_of(" \t\r\n");
  if (first == std::string_view::npos || body[first] != '{') return false;
  int depth = 0;
  bool inString = false;
  for (size_t i = first; i <= last; ++i) {
    const char c = body[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped byte, so an escaped quote does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (--depth < 0) return false;
      // Depth returning to zero before the last byte means trailing content: "{}{}" is refused.
      if (depth == 0 && i != last) return false;
    }
  }
  // An unclosed string or bracket leaves the answer incomplete.
  return depth == 0 && !inString && holds(body, "\"errno\":0");
}

}  // namespace netdisk
