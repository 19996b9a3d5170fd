/*
 * Starts the desktop program. Help and version are answered from the raw arguments before any Qt
 * object exists. The application is then prepared, the two service origins are read from options
 * that default to the ServiceHosts values, and a DesktopApp built from them shows its window and
 * runs the event loop.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <string>

#include "app/desktop_app.h"
#include "platform/platform.h"

namespace {

constexpr const char* kVersion = "netdisk-batch " NETDISK_VERSION;
constexpr const char* kHelp =
    "用法: netdisk-batch [选项]\n"
    "网盘批量改名：登录百度网盘，查找文件，批量替换、添加、插入或删除。\n"
    "Usage: netdisk-batch [--web-host URL] [--static-host URL]\n"
    "\n"
    "选项 / Options:\n"
    "  --web-host URL     服务网页主机的源（协议://主机[:端口]）/ the service's web origin\n"
    "                     (default https://pan.baidu.com)\n"
    "  --static-host URL  服务静态内容主机的源 / the static-content origin\n"
    "                     (default https://nd-static.bdstatic.com)\n"
    "  -h, --help         显示本帮助 / this text\n"
    "  -v, --version      显示版本 / the version\n"
    "\n"
    "命令行版本 / the command line: netdisk-batch-cli --help\n";

}  // namespace

int main(int argc, char** argv) {
  netdisk::platform::guardStandardStreams();
  // Help and version need no display.
  for (int i = 1; i < argc; ++i) {
    // The first of the two flags met in argument order decides: "-v -h" prints the version and
    // exits.
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "--version" || arg == "-v") {
      std::puts(kVersion);
      return 0;
    }
  }
  netdisk::prepareApplication();
  QApplication app(argc, argv);
  netdisk::configureApplication(app);

  netdisk::ServiceHosts hosts;
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("网盘批量改名"));
  // Each option's default is the current ServiceHosts value, so an option left out keeps the
  // built-in origin.
  const QCommandLineOption webHost(QStringLiteral("web-host"),
                                   QStringLiteral("服务网页主机的源（协议://主机[:端口]）。"),
                                   QStringLiteral("URL"), QString::fromStdString(hosts.web));
  const QCommandLineOption staticHost(
      QStringLiteral("static-host"), QStringLiteral("服务静态内容主机的源（协议://主机[:端口]）。"),
      QStringLiteral("URL"), QString::fromStdString(hosts.staticContent));
  parser.addOptions({webHost, staticHost});
  // No help option is registered with the parser, since help was answered above; an unknown option
  // makes process() report the error and end the program.
  parser.process(app);
  hosts.web = parser.value(webHost).toStdString();
  hosts.staticContent = parser.value(staticHost).toStdString();
  while (!hosts.web.empty() && hosts.web.back() == '/') hosts.web.pop_back();
  while (!hosts.staticContent.empty() && hosts.staticContent.back() == '/') {
    hosts.staticContent.pop_back();
  }

  netdisk::DesktopApp program(hosts);
  program.window.show();
  // An interrupted run is offered once the user has logged in: it belongs to an account.
  return app.exec();
}
