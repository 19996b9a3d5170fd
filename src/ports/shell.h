#pragma once

#include <functional>
#include <string_view>

namespace netdisk {

struct AppState;

/// Message box styles the commands use (the values of the Windows message box).
inline constexpr int kPlainOkBox = 0;       // one OK button, no icon
inline constexpr int kInformationBox = 64;  // information icon, one OK button

/// What a command needs of the program around it: waiting, randomness, windows and boxes.
class Shell {
 public:
  virtual ~Shell() = default;

  /// Waits `ms` milliseconds (times the pace scale) while the UI stays responsive; returns early
  /// when a stop was requested.
  virtual void pause(int ms) = 0;
  /// Runs `work` on a worker thread and returns when it has ended; the UI stays responsive.
  virtual void runWhileResponsive(const std::function<void()>& work) = 0;
  /// A random whole number from `low` to `high`, both included.
  virtual int randomInRange(int low, int high) = 0;
  /// Opens the login window modally, owned by the main window; it sets `state.loggedIn`.
  virtual void openLoginWindow(AppState& state) = 0;
  /// Shows a message box (GBK texts); `owned`: owned by the program's frontmost window.
  /// Gives the number of the button pressed minus one (0 for OK).
  virtual int messageBox(std::string_view message, std::string_view caption, int style,
                         bool owned) = 0;
  /// Asks a yes/no question (GBK texts); true for yes.
  virtual bool confirm(std::string_view message, std::string_view caption) = 0;
  /// True once the user asked the running command to stop.
  virtual bool stopRequested() const = 0;
  /// True once the user asked to give up the running request as well, not only the command;
  /// asked by the HTTP client on the thread that runs the request.
  virtual bool abortRequested() const { return false; }
};

}  // namespace netdisk
