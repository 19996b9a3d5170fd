#include "app/desktop_app.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "batch/delete_run.h"
#include "batch/rename_run.h"
#include "search/search_command.h"
#include "session/login_command.h"

namespace netdisk {

DesktopApp::DesktopApp(const ServiceHosts& serviceHosts)
    : hosts(serviceHosts),
      window(state),
      prompts(&window, pacer),
      login(state, &window, pacer),
      http(cookies, hosts),
      context{state, pacer, prompts, login, window, http, hosts} {
  login.setCookieStore(&cookies);
  login.setLoginUrl(QString::fromStdString(loginPageUrl(hosts)));
  login.setHomeUrl(QString::fromStdString(homePageUrl(hosts)));
  // Requests run on a worker thread while the window stays alive; closing the window while one
  // waits ends it at once.
  http.setRunner([this](const std::function<void()>& work) { pacer.runResponsive(work); });
  pacer.setOnClosing([this] {
    http.abortAll();
    login.closeWindow();
  });
  window.setPacer(&pacer);
  wireCommands();
}

DesktopApp::~DesktopApp() { window.setPacer(nullptr); }

void DesktopApp::wireCommands() {
  // Each button captures the inputs once, at the click, and runs its command with them.
  window.setCommand(Command::Login, [this] { loginCommand(context); });
  window.setCommand(Command::Search, [this] {
    const SearchResult result = searchCommand(context, window.searchRequest());
    window.status(searchEndText(result, state.listing.size()));
  });
  const auto rename = [this](RenameMode mode) {
    return [this, mode] { renameCommand(context, window.renameRequest(mode)); };
  };
  window.setCommand(Command::Replace, rename(RenameMode::Replace));
  window.setCommand(Command::Affix, rename(RenameMode::Affix));
  window.setCommand(Command::Insert, rename(RenameMode::Insert));
  window.setCommand(Command::Delete, [this] { deleteCommand(context, window.deleteRequest()); });
}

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
