#pragma once

#include "app/main_window.h"
#include "app/qt_ports.h"
#include "ports/app_state.h"
#include "ports/command_context.h"
#include "web/cookie_store.h"
#include "web/curl_http_client.h"
#include "web/endpoints.h"

class QApplication;

namespace netdisk {

/// The program's parts wired together: state, cookies, main window, ports, HTTP client and
/// the commands behind the buttons. A QApplication must exist.
class DesktopApp {
 public:
  explicit DesktopApp(const ServiceHosts& hosts);
  ~DesktopApp();

  AppState state;
  ServiceHosts hosts;
  CookieStore cookies;
  MainWindow window;
  QtPacer pacer;
  QtPrompts prompts;
  QtLoginFlow login;
  CurlHttpClient http;
  CommandContext context;

 private:
  void wireCommands();
};

/// Settings every run of the program needs before the QApplication exists.
void prepareApplication();
/// Names the program (its data folder follows from them), sets a CJK font and installs Qt's
/// Chinese translations when present.
void configureApplication(QApplication& app);

}  // namespace netdisk
