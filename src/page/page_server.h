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
  /// Serves until stop() or finish() (from another thread).
  void serve();
  /// Lets the running command stop as on Ctrl-C (after its current request; given up as well
  /// once `abortAsked()` says so), then ends serve().
  void finish(const std::function<bool()>& abortAsked = {});
  /// Ends serve() at once: the running command is stopped first.
  void stop();
  /// True once the page asked to quit (退出): whoever serves then calls finish().
  bool quitAsked() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace netdisk::page
