/*
 * Holds queued message box answers, taken first in first out, and a record of shown boxes that
 * grows only while recording is on; all of it lives in function-local statics built on first use.
 */
#include "ui/answer_seam.h"

#include <deque>

namespace netdisk::ui {
namespace {

// Message boxes run on the UI thread only, so plain globals suffice.
std::deque<int>& queuedAnswers() {
  static std::deque<int> answers;
  return answers;
}

bool& recordingFlag() {
  static bool on = false;
  return on;
}

std::vector<ShownBox>& recorded() {
  static std::vector<ShownBox> boxes;
  return boxes;
}

}  // namespace

void setNextAnswer(int result) { queuedAnswers().push_back(result); }

bool takeNextAnswer(int& result) {
  auto& answers = queuedAnswers();
  // An empty queue leaves result untouched, so callers must check the return value.
  if (answers.empty()) return false;
  result = answers.front();
  answers.pop_front();
  return true;
}

void setRecordingShownBoxes(bool on) { recordingFlag() = on; }

void recordShownBox(const ShownBox& box) {
  if (recordingFlag()) recorded().push_back(box);
}

const std::vector<ShownBox>& shownBoxes() { return recorded(); }

void clearShownBoxes() { recorded().clear(); }

}  // namespace netdisk::ui
