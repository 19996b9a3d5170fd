#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "ui/dialogs.h"
#include "ui/message_box.h"

// The dialogs of the desktop program as a test answers them: message boxes from a queue of
// answers (none queued: the box is shown, for a test that presses its buttons), file names and
// texts from queues of their own (none queued: cancelled). Every box is recorded.
namespace netdisk::testing {

/// What a message box showed (or would have shown, when an answer was queued).
struct ShownBox {
  QString message;
  QString caption;
  int style = 0;
  QWidget* owner = nullptr;
};

/// The buttons a test answers a box with (the box's result: the Windows button id minus one).
enum class BoxAnswer { Ok = 0, Cancel = 1, Abort = 2, Retry = 3, Ignore = 4, Yes = 5, No = 6 };

class ScriptedDialogs : public ui::Dialogs {
 public:
  /// Queues the answer of the next message box.
  void answerNext(BoxAnswer answer) { answers.push_back(static_cast<int>(answer)); }

  int messageBox(const QString& message, int style, const QString& caption,
                 QWidget* owner) override {
    shown.push_back({message, caption, style, owner});
    if (answers.empty()) return ui::ownerMessageBox(message, style, caption, owner);
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  QString openFileName(QWidget*, const QString&, const QString&) override {
    return next(fileNames);
  }
  QString saveFileName(QWidget*, const QString&, const QString& proposed, const QString&) override {
    proposedNames.push_back(proposed);
    return next(fileNames);
  }
  std::optional<QString> textInput(QWidget*, const QString&, const QString&,
                                   const QString&) override {
    if (texts.empty()) return std::nullopt;
    const QString text = texts.front();
    texts.pop_front();
    return text;
  }

  /// Forgets what was queued and shown.
  void clear() {
    answers.clear();
    shown.clear();
    fileNames.clear();
    proposedNames.clear();
    texts.clear();
  }

  std::deque<int> answers;
  std::vector<ShownBox> shown;         // every box asked for, oldest first
  std::deque<QString> fileNames;       // the files the user picks, in turn
  std::vector<QString> proposedNames;  // what each save dialog proposed
  std::deque<QString> texts;           // the texts the user types, in turn

 private:
  static QString next(std::deque<QString>& queue) {
    if (queue.empty()) return {};
    const QString value = queue.front();
    queue.pop_front();
    return value;
  }
};

}  // namespace netdisk::testing
