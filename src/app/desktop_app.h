#pragma once

#include "app/main_window.h"
#include "app/qt_ports.h"
#include "run/batch.h"
#include "session/app_state.h"
#include "session/command_context.h"
#include "ui/dialogs.h"
#include "web/cookie_store.h"
#include "web/curl_http_client.h"
#include "web/endpoints.h"

#include <memory>
#include <string>

class QApplication;

namespace netdisk {

/// The program's parts wired together: state, cookies, main window, ports, HTTP client and
/// the commands behind the buttons. A QApplication must exist.
class DesktopApp {
 public:
  /// `journalFolder`: where runs are recorded (empty: the default folder); `dialogs`: what asks
  /// the user (null: the dialogs on the screen).
  explicit DesktopApp(const ServiceHosts& hosts, std::string journalFolder = {},
                      ui::Dialogs* dialogs = nullptr);
  ~DesktopApp();

  /// Once a login stands (once a session): offers to go on with the newest interrupted run of
  /// that account and service, naming what it was and how far it got.
  void offerResume();
  /// The history window; its actions run as commands.
  void showHistory();
  /// The runs the main window's buttons act on (after every run): the newest run not yet undone
  /// for 撤销 (as the core chooses it), the newest run for 重试失败项 and 继续.
  void noteLastRun();

  std::unique_ptr<ui::Dialogs> shownDialogs;  // when none were given
  ui::Dialogs& dialogs;
  AppState state;
  ServiceHosts hosts;
  CookieStore cookies;
  MainWindow window;
  QtPacer pacer;
  QtPrompts prompts;
  QtLoginFlow login;
  CurlHttpClient http;
  CommandContext context;
  std::string journalFolder;

 private:
  void wireCommands();
  /// Undo of the run `m_undoTarget`, retry or resume of `m_target` (a login first when needed).
  void replay(Command command);
  /// After a run: says so in a box when its record could not be written; offers undo and retry.
  void afterRun(const RunResult& result);

  std::string m_target;
  std::string m_undoTarget;
  // Whether the offer to resume was made since the last login (none yet: nothing to offer).
  bool m_resumeOffered = true;
};

/// Settings every run of the program needs before the QApplication exists.
void prepareApplication();
/// Names the program (its data folder follows from them), sets a CJK font and installs Qt's
/// Chinese translations when present.
void configureApplication(QApplication& app);

}  // namespace netdisk
