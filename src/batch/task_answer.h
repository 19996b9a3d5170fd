#pragma once

#include <optional>
#include <string_view>

#include "text/text.h"

// Judges the service's answers to file-manager submissions and task queries. Every test is a
// plain substring search (exact case) in the decoded answer; the answer is not parsed.
namespace netdisk {

/// The task id: the text after the first `taskid":` up to the first "}" after it; none when the
/// marker is absent. Not trimmed and not checked to be a number.
std::optional<Text> taskIdOf(std::string_view answer);

/// The four status words a task query answer is tested for.
bool saysSuccess(std::string_view answer);
bool saysFailed(std::string_view answer);
bool saysPending(std::string_view answer);
bool saysRunning(std::string_view answer);
/// True when the answer holds none of the four status words (empty, cut off, an error page).
bool saysNothing(std::string_view answer);
/// True when the answer holds "success" or "failed": the task has ended.
bool saysEnded(std::string_view answer);

/// Whether a first answer without "success" starts polling, per policy.
bool renamePollsAfter(std::string_view firstAnswer);
bool deletePollsAfter(std::string_view firstAnswer);

}  // namespace netdisk

namespace netdisk {

/// True when a raw answer body is one whole JSON object (brackets balanced outside strings, to
/// its last byte) that reports errno 0; a cut-off, garbled or error answer is not.
bool isCompleteAnswer(std::string_view body);

}  // namespace netdisk
