#include "app/desktop_app.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/command_wiring.h"

namespace netdisk {

DesktopApp::DesktopApp(const ServiceHosts& serviceHosts)
    : hosts(serviceHosts),
      shell(&window),
      http(cookies, shell),
      context{state, window, shell, http, hosts} {
  shell.setCookieStore(&cookies);
  shell.setLoginUrl(QString::fromStdString(loginPageUrl(hosts)));
  // Closing the window while a request waits ends that request at once.
  shell.setOnClosing([this] { http.abortAll(); });
  window.setShell(&shell);
  wireCommands(window, context);
}

DesktopApp::~DesktopApp() { window.setShell(nullptr); }

void prepareApplication() {
  // The embedded browser shares OpenGL contexts with the widgets.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void configureApplication(QApplication& app) {
  app.setApplicationName(QStringLiteral("netdisk-batch"));
  QFont font = app.font();
  const QStringList families = QFontDatabase::families();
  for (const QString& family :
       {QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("Noto Sans SC")}) {
    if (families.contains(family)) {
      font.setFamily(family);
      break;
    }
  }
  font.setPixelSize(12);
  app.setFont(font);
  // Qt's own texts (the edit boxes' context menus, --help) in Chinese, when its translations
  // are installed.
  auto* translator = new QTranslator(&app);
  if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace netdisk
