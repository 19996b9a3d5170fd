#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ports/app_state.h"
#include "ports/shell.h"

namespace netdisk::testing {

/// A shell that records what a command asked of it and answers from scripts; it never sleeps.
class FakeShell : public Shell {
 public:
  struct Box {
    std::string message, caption;
    int style;
    bool owned;
  };

  void pause(int ms) override {
    pauses.push_back(ms);
    if (onPause) onPause(ms);
  }
  void runWhileResponsive(const std::function<void()>& work) override {
    ++backgroundRuns;
    work();
  }
  int randomInRange(int low, int high) override {
    randomRanges.push_back({low, high});
    return pickHighest ? high : low;
  }
  void openLoginWindow(AppState& state) override {
    ++loginWindowsOpened;
    if (onLoginWindow) onLoginWindow(state);
  }
  int messageBox(std::string_view message, std::string_view caption, int style,
                 bool owned) override {
    boxes.push_back({std::string(message), std::string(caption), style, owned});
    return 0;
  }
  bool confirm(std::string_view message, std::string_view caption) override {
    confirmations.push_back({std::string(message), std::string(caption), 0, true});
    if (confirmAnswers.empty()) return false;
    bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
  }
  bool stopRequested() const override { return stop; }

  // What the command asked for.
  std::vector<int> pauses;
  std::vector<std::pair<int, int>> randomRanges;
  std::vector<Box> boxes;
  std::vector<Box> confirmations;
  int loginWindowsOpened = 0;
  int backgroundRuns = 0;

  // Scripts.
  std::function<void(int)> onPause;              // runs during a pause (an edit, a stop)
  std::function<void(AppState&)> onLoginWindow;  // what the user does in the login window
  std::deque<bool> confirmAnswers;               // next answers of confirm(); none left: no
  bool pickHighest = false;                      // randomInRange gives high instead of low
  bool stop = false;
};

}  // namespace netdisk::testing
