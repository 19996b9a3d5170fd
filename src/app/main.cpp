#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "app/desktop_app.h"

int main(int argc, char** argv) {
  netdisk::prepareApplication();
  QApplication app(argc, argv);
  netdisk::configureApplication(app);

  netdisk::ServiceHosts hosts;
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("网盘批量改名"));
  parser.addHelpOption();
  const QCommandLineOption webHost(QStringLiteral("web-host"),
                                   QStringLiteral("服务网页主机的源（协议://主机[:端口]）。"),
                                   QStringLiteral("URL"), QString::fromStdString(hosts.web));
  const QCommandLineOption staticHost(
      QStringLiteral("static-host"), QStringLiteral("服务静态内容主机的源（协议://主机[:端口]）。"),
      QStringLiteral("URL"), QString::fromStdString(hosts.staticContent));
  parser.addOptions({webHost, staticHost});
  parser.process(app);
  hosts.web = parser.value(webHost).toStdString();
  hosts.staticContent = parser.value(staticHost).toStdString();
  while (!hosts.web.empty() && hosts.web.back() == '/') hosts.web.pop_back();
  while (!hosts.staticContent.empty() && hosts.staticContent.back() == '/') {
    hosts.staticContent.pop_back();
  }

  netdisk::DesktopApp program(hosts);
  program.window.show();
  // Once the window is up: an interrupted run of the last session is offered first.
  QTimer::singleShot(0, &program.window, [&program] { program.offerResume(); });
  return app.exec();
}
