#pragma once

#include <QString>
#include <vector>

class QWidget;

namespace netdisk::ui {

/// What a message box showed (or would have shown, when an answer was queued).
struct ShownBox {
  QString message;
  QString caption;
  int style = 0;
  QWidget* owner = nullptr;
};

/// Queues the result of the next message box: it then returns at once without showing.
void setNextAnswer(int result);
/// Takes the next queued answer into `result`; false when none is queued.
bool takeNextAnswer(int& result);
/// Switches the recording of boxes on or off (off at start: only tests look at the record).
void setRecordingShownBoxes(bool on);
/// Records a box for later inspection while recording is on.
void recordShownBox(const ShownBox& box);
/// Every box shown or answered while recording was on since the last clear, oldest first.
const std::vector<ShownBox>& shownBoxes();
void clearShownBoxes();

}  // namespace netdisk::ui
