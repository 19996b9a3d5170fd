#pragma once

#include <ostream>
#include <random>
#include <string>

#include "ports/shell.h"

namespace netdisk::cli {

/// The shell of the terminal front end: pauses sleep (scaled), requests run inline, boxes and
/// questions go to the error stream, Ctrl-C asks the running command to stop.
class ConsoleShell : public Shell {
 public:
  /// `err` receives boxes and notes (UTF-8); `webHost` is named in the login hint.
  ConsoleShell(std::ostream& err, double paceScale, std::string webHost);

  void pause(int ms) override;
  void runWhileResponsive(const std::function<void()>& work) override { work(); }
  int randomInRange(int low, int high) override;
  void openLoginWindow(AppState& state) override;
  int messageBox(std::string_view message, std::string_view caption, int style,
                 bool owned) override;
  bool confirm(std::string_view message, std::string_view caption) override;
  bool stopRequested() const override;
  bool abortRequested() const override;

  /// The answer confirm() gives (a subcommand sets it from its --yes flag); no by default.
  void setConfirmAnswer(bool yes) { m_confirmAnswer = yes; }

  /// Makes the first Ctrl-C request a stop after the current request, the second abort that
  /// request too, and the third end the program as usual.
  static void installInterruptHandler();

 private:
  std::ostream& m_err;
  double m_paceScale;
  std::string m_webHost;
  bool m_confirmAnswer = false;
  std::mt19937 m_random{std::random_device{}()};
};

}  // namespace netdisk::cli
