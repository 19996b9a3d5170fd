// netdisk-batch.exe, the desktop program on Windows: started without arguments (a double-click)
// it serves the page and opens the browser on it, in its console window; with arguments it is
// the command line.
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/console_ports.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  netdisk::platform::guardStandardStreams();
  netdisk::platform::prepareConsole();
  netdisk::cli::ConsolePacer::installSignalHandlers();
  std::vector<std::string> args = netdisk::platform::utf8Arguments(argc, argv);
  if (args.size() <= 1) {
    std::cerr
        << "netdisk-batch " NETDISK_VERSION "\n"
        << "正在浏览器中打开网盘批量改名的页面；没有打开时，请把下面第一行的地址复制到浏览器。\n"
        << "用完后在页面上点“退出”，或在这个窗口按 Ctrl-C，或关闭这个窗口。\n"
        << "Opening the page in your browser; if it does not open, copy the first address\n"
        << "below into the browser. To end: 退出 on the page, Ctrl-C here, or close this "
           "window.\n\n";
    args = {args.empty() ? std::string("netdisk-batch") : args.front(), "ui"};
  }
  return netdisk::cli::runCli(args, std::cout, std::cerr);
}
