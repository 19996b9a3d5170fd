#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "journal/run_record.h"
#include "page/page_events.h"
#include "page/page_ports.h"
#include "page/page_requests.h"
#include "page/page_view.h"
#include "session/command_context.h"
#include "web/cookie_store.h"
#include "web/curl_http_client.h"

// Everything the page works on: the session, the ports, the view of the rows, and the one
// command that runs at a time on its own thread. The server's handlers call it.
namespace netdisk::page {

struct PageOptions {
  ServiceHosts hosts;
  double paceScale = 1.0;
  PaceMode pace = PaceMode::Service;
  std::string journalFolder;  // where runs are recorded
  std::string loginFile;      // where 记住登录 keeps the login (empty: nowhere)
  std::string presetsFile;    // where the 方案 are kept (empty: nowhere)
};

/// An answer to the page: the HTTP status and its JSON.
struct Reply {
  int status = 200;
  nlohmann::json body = nlohmann::json::object();
};

/// A request refused: its status, a word for the page to act on, and the message (UTF-8).
inline Reply refused(int status, std::string code, std::string message) {
  return {status, {{"error", std::move(code)}, {"message", std::move(message)}}};
}
inline Reply busyReply() { return refused(409, "busy", "正在运行另一个操作，请等它结束或先停止"); }

class PageApp {
 public:
  explicit PageApp(PageOptions options);
  ~PageApp();
  PageApp(const PageApp&) = delete;
  PageApp& operator=(const PageApp&) = delete;

  PageEvents& events() { return m_events; }
  PageView& view() { return m_view; }

  /// {"event","session","busy","command","waitingLogin","careful", ...}: what the page shows,
  /// as of the event numbered "event" (the events after it bring the page up to date).
  nlohmann::json state() const;
  Reply login(const nlohmann::json& body);
  Reply logout();
  Reply search(const nlohmann::json& body);
  /// Plans the batch the inputs describe over the search's rows and shows it. A rename answers
  /// at once with the rows `body.from` .. `from + count - 1` under a first look at the plan
  /// (their new names and own checks); the whole plan follows on the planner's thread, told by
  /// a "preview" event.
  Reply preview(const nlohmann::json& body);
  Reply run(const nlohmann::json& body);
  Reply stop();
  Reply answer(const nlohmann::json& body);
  Reply select(const nlohmann::json& body);
  Reply arrange(const nlohmann::json& body);
  /// The folders directly in `body.path`, for the folder chooser:
  /// {"folders":[{"path","name"}],"note"} (the note empty when they were listed).
  Reply folders(const nlohmann::json& body);
  nlohmann::json history() const;
  /// The 方案: {"presets":[{"name","rules","only","extensions"}]}.
  Reply presets() const;
  /// Saves `body` ({"name","rules","only","extensions"}) as a 方案, in place of one of its name.
  Reply savePreset(const nlohmann::json& body);
  Reply deletePreset(const nlohmann::json& body);
  /// undo, retry or resume of the run `body.run`.
  Reply replay(const std::string& action, const nlohmann::json& body);
  /// The run's rows as CSV (UTF-8 with a byte order mark); empty when there is no such run.
  std::string exportRun(const std::string& id) const;
  /// Ends as Ctrl-C ends the command line: the running command stops after its current request
  /// (a task sent is followed to its end, and recorded); once `abortAsked()` says so, that
  /// request is given up too. Returns when no command runs.
  void finish(const std::function<bool()>& abortAsked);
  /// Stops the running command and every wait at once: the program is closing.
  void close();

 private:
  /// Starts `job` as the one command; false when one runs already.
  bool start(const char* name, std::function<void()> job);
  void afterCommand();
  void offerResume();
  void setStatus(const std::string& utf8);
  void saveLogin();
  /// The planner's thread: makes the whole plan of the newest preview asked for.
  void planPreviews();

  PageOptions m_options;
  PageEvents m_events;
  PageView m_view;
  AppState m_state;
  CookieStore m_cookies;
  CurlHttpClient m_http;
  PagePacer m_pacer;
  PagePrompts m_prompts;
  PageLogin m_login;
  PageProgress m_progress;
  CommandContext m_context;

  mutable std::mutex m_mutex;  // guards the values below
  std::thread m_worker;
  std::atomic<bool> m_busy{false};
  std::string m_command;  // the running command's name
  bool m_remember = false;
  bool m_offerResume = false;

  // The newest preview asked for, and its number; the planner takes it when it is free.
  std::mutex m_previewMutex;
  std::condition_variable m_previewAsked;
  std::optional<BatchAsked> m_previewWanted;
  std::uint64_t m_previewNumber = 0;
  bool m_closing = false;
  std::thread m_planner;
};

}  // namespace netdisk::page
