#include "batch/file_task.h"

#include <functional>
#include <string>

#include "batch/batch_texts.h"
#include "batch/task_answer.h"
#include "web/utf8_decoding.h"

namespace netdisk {
namespace {

struct PollResult {
  Text answer;
  bool ended;
};

// Queries until an answer holds "success" or "failed"; gives up (`ended` false) once `bound`
// has passed since the first answer, or after `settings.silentAnswerLimit` answers in a row
// that hold no status word. `onAnswer` sees every further answer.
PollResult pollUntilEnded(CommandContext& ctx, std::string_view taskId, std::string_view body,
                          Text answer, std::chrono::milliseconds bound, int pauseMs,
                          const BatchSettings& settings,
                          const std::function<void(const Text&)>& onAnswer) {
  const auto start = std::chrono::steady_clock::now();
  int silent = saysNothing(answer) ? 1 : 0;
  while (!saysEnded(answer)) {
    if (std::chrono::steady_clock::now() - start >= bound) return {std::move(answer), false};
    if (silent >= settings.silentAnswerLimit) return {std::move(answer), false};
    // A stop makes every pause return at once; a paced poll would then query back to back.
    if (pauseMs > 0 && ctx.shell.stopRequested()) return {std::move(answer), false};
    if (pauseMs > 0) {
      ctx.shell.pause(pauseMs);
    } else if (silent > 0) {
      ctx.shell.pause(settings.silentAnswerPauseMs);
    }
    answer = queryTask(ctx, taskId, body);
    silent = saysNothing(answer) ? silent + 1 : 0;
    if (onAnswer) onAnswer(answer);
  }
  return {std::move(answer), true};
}

}  // namespace

std::optional<Text> submitFileTask(CommandContext& ctx, std::string_view body) {
  const std::string url =
      fileManagerUrl(ctx.hosts, ctx.state.operation, ctx.state.appId, ctx.state.bdstoken);
  return taskIdOf(decodeUtf8(ctx.http.send(url, "POST", body)));
}

Text queryTask(CommandContext& ctx, std::string_view taskId, std::string_view body) {
  const std::string url = taskQueryUrl(ctx.hosts, taskId, ctx.state.appId, ctx.state.bdstoken);
  return decodeUtf8(ctx.http.send(url, "POST", body));
}

TaskResult runRenameTask(CommandContext& ctx, std::string_view body, int row, int& successCount,
                         const BatchSettings& settings) {
  auto markSuccess = [&] {
    ctx.view.setCell(row, kStatusColumn, batch_text::success());
    ++successCount;
    ctx.view.setText(Field::SuccessCount, std::to_string(successCount));
  };
  auto markFailure = [&] { ctx.view.setCell(row, kStatusColumn, batch_text::failure()); };

  const std::optional<Text> taskId = submitFileTask(ctx, body);
  if (!taskId) {
    markFailure();
    return {TaskEnd::NotSubmitted, {}};
  }
  Text answer = queryTask(ctx, *taskId, body);
  if (saysSuccess(answer)) {
    markSuccess();
    return {TaskEnd::Succeeded, std::move(answer)};
  }
  // An answer without any status word (lost, cut off, an error page) says nothing about the
  // task, which may still succeed: it is asked again, a few times, instead of failing the row.
  if (!renamePollsAfter(answer) && !saysNothing(answer)) {
    markFailure();
    return {TaskEnd::Failed, std::move(answer)};
  }
  PollResult polled =
      pollUntilEnded(ctx, *taskId, body, std::move(answer), settings.renamePollBound, 0, settings,
                     [&](const Text& further) {
                       if (saysSuccess(further)) markSuccess();
                       if (saysFailed(further)) markFailure();
                     });
  if (!polled.ended) {
    markFailure();
    return {TaskEnd::TimedOut, std::move(polled.answer)};
  }
  if (saysFailed(polled.answer)) {
    // Also a first answer holding "pending" and "failed", which ends polling at once.
    markFailure();
    return {TaskEnd::Failed, std::move(polled.answer)};
  }
  return {TaskEnd::Succeeded, std::move(polled.answer)};
}

TaskResult runDeleteTask(CommandContext& ctx, std::string_view body, int& successCount,
                         const BatchSettings& settings) {
  const std::optional<Text> taskId = submitFileTask(ctx, body);
  if (!taskId) return {TaskEnd::NotSubmitted, {}};
  Text answer = queryTask(ctx, *taskId, body);
  if (saysSuccess(answer)) {
    successCount = 1;
    ctx.view.setText(Field::SuccessCount, "1");
    return {TaskEnd::Succeeded, std::move(answer)};
  }
  if (!deletePollsAfter(answer)) return {TaskEnd::Failed, std::move(answer)};
  PollResult polled =
      pollUntilEnded(ctx, *taskId, body, std::move(answer), settings.deletePollBound,
                     settings.deleteQueryPauseMs, settings, {});
  if (!polled.ended) return {TaskEnd::TimedOut, std::move(polled.answer)};
  const TaskEnd end = saysFailed(polled.answer) ? TaskEnd::Failed : TaskEnd::Succeeded;
  return {end, std::move(polled.answer)};
}

}  // namespace netdisk
