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

/// The buttons a test answers a box with (the box's result: the Windows button id minus one).
enum class BoxAnswer { Ok = 0, Cancel = 1, Abort = 2, Retry = 3, Ignore = 4, Yes = 5, No = 6 };

/// Queues the result of the next message box: it then returns at once without showing.
void setNextAnswer(int result);
inline void setNextAnswer(BoxAnswer answer) { setNextAnswer(static_cast<int>(answer)); }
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
