#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "page/page_events.h"
#include "page/page_view.h"
#include "ports/login_flow.h"
#include "ports/pacer.h"
#include "ports/progress.h"
#include "ports/prompts.h"
#include "session/app_state.h"
#include "web/cookie_lines.h"

// The ports of the page: the command runs on its own thread; what it learns goes out as events,
// and what it asks waits for the page's answer.
namespace netdisk::page {

/// Pauses wait on a condition that a stop (a POST from the page) or the closing ends at once.
class PagePacer : public Pacer {
 public:
  explicit PagePacer(double paceScale) : m_paceScale(paceScale) {}

  bool pause(int ms) override;
  bool pauseToFinish(int ms) override;
  int randomInRange(int low, int high) override;
  bool stopRequested() const override { return m_stops > 0 || m_closing; }
  bool abortRequested() const override { return m_stops > 1 || m_closing; }
  double paceScale() const override { return m_paceScale; }

  /// The first stop ends the command after the current request, the second gives that up too.
  /// Gives how many stops were asked.
  int requestStop();
  void clearStop() { m_stops = 0; }
  /// The program is closing: every wait ends.
  void close();
  /// Wakes the waits (a stop came).
  void wake();

 private:
  bool sleep(int ms, bool toFinish);

  double m_paceScale;
  std::atomic<int> m_stops{0};
  std::atomic<bool> m_closing{false};
  std::mutex m_mutex;
  std::condition_variable m_woken;
  std::mt19937 m_random{std::random_device{}()};
};

/// Questions wait for the page's answer; a stop or the closing answers No.
class PagePrompts : public Prompts {
 public:
  PagePrompts(PageEvents& events, const PagePacer& pacer) : m_events(events), m_pacer(pacer) {}

  Answer ask(const Question& question) override;
  void tell(const Text& message, const Text& caption) override;
  /// The page answered question `id`; false when no such question waits.
  bool answer(int id, bool yes);
  /// Wakes a question waiting (a stop or the closing came).
  void wake();
  /// The question waiting for an answer (as its event says it), or empty (a page that loads
  /// while one waits shows it).
  std::string waiting() const;

 private:
  PageEvents& m_events;
  const PagePacer& m_pacer;
  mutable std::mutex m_mutex;
  std::string m_question;  // the question waiting, as JSON
  std::condition_variable m_answered;
  int m_asking = 0;  // the id of the question waiting; 0: none
  int m_lastId = 0;
  std::optional<bool> m_answer;
};

/// A login is cookies the page gives: given before the command, they are used at once; asked for
/// during a command (the login expired), the page is told and the command waits for them.
class PageLogin : public LoginFlow {
 public:
  PageLogin(PageEvents& events, const PagePacer& pacer) : m_events(events), m_pacer(pacer) {}

  bool showLogin(const Text& why) override;
  void showVerification() override;
  /// Cookies for the next (or the waiting) login; true when a command waits for them.
  bool give(std::vector<SetCookieExport> cookies);
  /// Sets where given cookies go.
  void setApply(std::function<void(const std::vector<SetCookieExport>&)> apply) {
    m_apply = std::move(apply);
  }
  /// Whether a command waits for a login.
  bool waiting() const;
  void wake();

 private:
  PageEvents& m_events;
  const PagePacer& m_pacer;
  std::function<void(const std::vector<SetCookieExport>&)> m_apply;
  mutable std::mutex m_mutex;
  std::condition_variable m_given;
  std::optional<std::vector<SetCookieExport>> m_cookies;
  bool m_waiting = false;
};

/// What the command learns goes into the view and out as events.
class PageProgress : public Progress {
 public:
  PageProgress(PageEvents& events, PageView& view, const AppState& state)
      : m_events(events), m_view(view), m_state(state) {}

  void listingCleared() override;
  void rowsAdded(std::size_t first, std::size_t count) override;
  void batchStarted(std::shared_ptr<const Batch> batch) override;
  void rowsChanged(std::size_t first, std::size_t last) override;
  void counts(const RunCounts& counts) override;
  void status(const Text& text) override;
  void countdown(const Text& before, int seconds, const Text& after) override;
  void sessionChanged() override;
  /// A command begins: the time left is counted from now.
  void commandStarted();

 private:
  PageEvents& m_events;
  PageView& m_view;
  const AppState& m_state;
  std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
};

/// The session as the page shows it: {"state","user"}.
std::string sessionJson(const AppState& state);

}  // namespace netdisk::page
