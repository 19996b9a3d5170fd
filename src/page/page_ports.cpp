/*
 * Connects the running command's pacing, questions, login and progress to the page by posting
 * events. The pacer, the prompts and the login each block the command thread on their own
 * condition variable, and every one of those waits also ends on the pacer's stop request, so a
 * stop must call wake on each to end them all. Texts arrive in GBK and become UTF-8 before going
 * into JSON.
 */
#include "page/page_ports.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "text/codepage.h"

namespace netdisk::page {
namespace {

std::string utf8(const Text& gbk) { return codepage::gbkToUtf8(gbk); }

std::string dump(const nlohmann::json& value) {
  // Invalid UTF-8 is replaced instead of throwing, so a bad name cannot make a post fail.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

bool PagePacer::sleep(int ms, bool toFinish) {
  // Negative ms count as 0, then the scale applies: 1000 ms at 0.5 waits 500 ms.
  const auto scaled = std::chrono::duration<double, std::milli>(std::max(ms, 0) * m_paceScale);
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(scaled);
  std::unique_lock lock(m_mutex);
  // A pause ends early on a stop request; a pauseToFinish ignores stops and ends early only on an
  // abort.
  const auto ended = [&] { return toFinish ? abortRequested() : stopRequested(); };
  m_woken.wait_until(lock, end, ended);
  // True when the time ran out with no ending condition, false when one holds.
  return !ended();
}

bool PagePacer::pause(int ms) { return sleep(ms, false); }
bool PagePacer::pauseToFinish(int ms) { return sleep(ms, true); }

int PagePacer::randomInRange(int low, int high) {
  std::lock_guard lock(m_mutex);
  // The generator is shared, so it is drawn under the mutex; both bounds are inclusive.
  return std::uniform_int_distribution<int>(low, high)(m_random);
}

int PagePacer::requestStop() {
  // Returns how many stops have been asked, this one included.
  const int stops = ++m_stops;
  wake();
  return stops;
}

void PagePacer::close() {
  m_closing = true;
  wake();
}

void PagePacer::wake() {
  { std::lock_guard lock(m_mutex); }
  m_woken.notify_all();
}

Answer PagePrompts::ask(const Question& question) {
  std::unique_lock lock(m_mutex);
  // A new id and a cleared answer mean only an answer to this question counts.
  const int id = ++m_lastId;
  m_asking = id;
  m_answer.reset();
  m_question = dump({{"id", id},
                     {"message", utf8(question.message)},
                     {"caption", utf8(question.caption)},
                     {"defaultYes", question.defaultAnswer == Answer::Yes},
                     {"deletes", question.deletes}});
  m_events.post("question", m_question);
  // A stop ends the wait with no answer, which counts as No whatever defaultYes says.
  m_answered.wait(lock, [&] { return m_answer.has_value() || m_pacer.stopRequested(); });
  m_asking = 0;
  m_question.clear();
  const bool yes = m_answer.value_or(false);
  m_events.post("answered", dump({{"id", id}}));
  return yes ? Answer::Yes : Answer::No;
}

void PagePrompts::tell(const Text& message, const Text& caption) {
  m_events.post("note", dump({{"message", utf8(message)}, {"caption", utf8(caption)}}));
}

bool PagePrompts::answer(int id, bool yes) {
  {
    std::lock_guard lock(m_mutex);
    // Id 0, a stale id and a second answer are all refused with false.
    if (id == 0 || id != m_asking || m_answer) return false;
    m_answer = yes;
  }
  m_answered.notify_all();
  return true;
}

std::string PagePrompts::waiting() const {
  std::lock_guard lock(m_mutex);
  return m_question;
}

void PagePrompts::wake() {
  { std::lock_guard lock(m_mutex); }
  m_answered.notify_all();
}

bool PageLogin::showLogin(const Text& why) {
  std::unique_lock lock(m_mutex);
  // Cookies given before anything asked for them are used at once, without waiting or posting.
  if (!m_cookies) {
    m_waiting = true;
    m_events.post("login", dump({{"why", utf8(why)}}));
    m_given.wait(lock, [&] { return m_cookies.has_value() || m_pacer.stopRequested(); });
    m_waiting = false;
    m_events.post("loginEnded", "{}");
  }
  if (!m_cookies) return false;
  // Taken once: the reset makes the next showLogin wait again; m_apply then runs while the lock is
  // still held.
  const std::vector<SetCookieExport> cookies = std::move(*m_cookies);
  m_cookies.reset();
  if (m_apply) m_apply(cookies);
  return true;
}

void PageLogin::showVerification() { m_events.post("verification", "{}"); }

bool PageLogin::give(std::vector<SetCookieExport> cookies) {
  bool waiting = false;
  {
    std::lock_guard lock(m_mutex);
    m_cookies = std::move(cookies);
    // Reports whether a login was waiting; if not, the cookies stay for the next showLogin.
    waiting = m_waiting;
  }
  m_given.notify_all();
  return waiting;
}

bool PageLogin::waiting() const {
  std::lock_guard lock(m_mutex);
  return m_waiting;
}

void PageLogin::wake() {
  { std::lock_guard lock(m_mutex); }
  m_given.notify_all();
}

void PageProgress::listingCleared() {
  m_view.clearSearch();
  m_events.post("rows", dump({{"reset", true}}));
}

void PageProgress::rowsAdded(std::size_t first, std::size_t count) {
  m_view.appendSearch(m_state.listing, first, count);
  m_events.post("rows", dump({{"first", first}, {"count", count}}));
}

void PageProgress::batchStarted(std::shared_ptr<const Batch> batch) {
  m_view.showBatch(std::move(batch));
  m_events.post("rows", dump({{"reset", true}, {"batch", true}}));
}

void PageProgress::rowsChanged(std::size_t first, std::size_t last) {
  m_view.batchRowsChanged(first, last);
  m_events.post("rows", dump({{"first", first}, {"last", last}}));
}

void PageProgress::counts(const RunCounts& counts) {
  nlohmann::json value = {
      {"done", counts.done},       {"total", counts.total},       {"succeeded", counts.succeeded},
      {"failed", counts.failed},   {"unknown", counts.unknown},   {"skipped", counts.skipped},
      {"waiting", counts.waiting}, {"inFlight", counts.inFlight}, {"pages", counts.pages}};
  // A total of 0 means a search's counts; otherwise a time left is added when secondsLeft can
  // estimate one from the time since commandStarted.
  if (counts.total == 0) {
    value["text"] = utf8(searchCountsText(counts));
  } else {
    std::string text = utf8(countsText(counts));
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    if (const std::optional<long long> left = secondsLeft(counts, elapsed))
      text += "，剩余约 " + utf8(durationText(*left));
    value["text"] = text;
  }
  m_events.post("counts", dump(value));
}

void PageProgress::status(const Text& text) {
  m_events.post("status", dump({{"text", utf8(text)}}));
}

void PageProgress::countdown(const Text& before, int seconds, const Text& after) {
  // Both the joined text and its parts are sent: before, 30 and after give before + "30" + after.
  m_events.post("status", dump({{"text", utf8(before) + std::to_string(seconds) + utf8(after)},
                                {"before", utf8(before)},
                                {"seconds", seconds},
                                {"after", utf8(after)}}));
}

void PageProgress::sessionChanged() { m_events.post("session", sessionJson(m_state)); }

void PageProgress::commandStarted() { m_started = std::chrono::steady_clock::now(); }

std::string sessionJson(const AppState& state) {
  const char* word = state.session == Session::Active    ? "active"
                     : state.session == Session::Expired ? "expired"
                                                         : "none";
  return dump({{"state", word}, {"user", utf8(state.sessionValues.userName)}});
}

}  // namespace netdisk::page
