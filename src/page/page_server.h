#pragma once

#include <functional>
#include <memory>
#include <string>

#include "page/page_app.h"

// The page's HTTP server on 127.0.0.1: the guard first, then the page's files and its API.
namespace netdisk::page {

class PageServer {
 public:
  explicit PageServer(PageOptions options);
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  /// Binds 127.0.0.1:`port` (0: any free port); false with `why` when it cannot.
  bool bind(int port, std::string& why);
  /// The address to open (http://127.0.0.1:PORT/?token=T); valid once bound.
  std::string startAddress() const;
  /// Serves until stop() (from another thread, or 退出 on the page).
  void serve();
  /// Ends serve(): the running command is stopped first.
  void stop();
  /// Called once the page asked to quit.
  void setOnQuit(std::function<void()> onQuit) { m_onQuit = std::move(onQuit); }

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  std::function<void()> m_onQuit;
};

}  // namespace netdisk::page
