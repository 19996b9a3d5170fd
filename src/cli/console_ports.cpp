/*
 * Implements the terminal's Pacer, Prompts and LoginFlow. Stops and aborts share one counter,
 * g_stops, raised by the platform stop callback or by requestStop and read by every ConsolePacer.
 * pause gives up on a stop, while pauseToFinish gives up only on an abort. Prompt and login texts
 * go to the error stream, with service text converted from GBK to UTF-8.
 */
#include "cli/console_ports.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/platform.h"
#include "text/codepage.h"

namespace netdisk::cli {
namespace {

// Stop requests so far: 1 stops the command, 2 also aborts the running request.
volatile std::sig_atomic_t g_stops = 0;

// The counter saturates at 2. Only the second call hands a further interrupt over through
// endOnNextInterrupt.
void onStopRequest() {
  if (g_stops < 2) g_stops = g_stops + 1;
  if (g_stops == 1) {
    platform::writeStandardError(
        "\nnetdisk-batch-cli: stopping after the current request (once more aborts it)\n");
  } else {
    platform::writeStandardError("\nnetdisk-batch-cli: aborting the running request\n");
    platform::endOnNextInterrupt();
  }
}

}  // namespace

template <typename Ended>
bool ConsolePacer::sleep(int ms, Ended ended) const {
  using namespace std::chrono;
  // Negative ms counts as 0, and the scale multiplies the wait: 1000 ms at scale 0.25 waits 250
  // ms. Scale 0 puts the deadline at now.
  const auto scaled = duration<double, std::milli>(std::max(ms, 0) * m_paceScale);
  const auto end = steady_clock::now() + duration_cast<steady_clock::duration>(scaled);
  // Sleeps in short slices so that a stop ends the wait soon.
  while (!ended()) {
    const auto now = steady_clock::now();
    if (now >= end) return true;
    std::this_thread::sleep_for(std::min<steady_clock::duration>(end - now, milliseconds(50)));
  }
  return false;
}

bool ConsolePacer::pause(int ms) {
  // Gives up on the first stop, so a stopped command does not wait out its pauses.
  return sleep(ms, [this] { return stopRequested(); });
}

bool ConsolePacer::pauseToFinish(int ms) {
  // Keeps waiting through a plain stop and ends early only on an abort.
  return sleep(ms, [] { return abortAsked(); });
}

int ConsolePacer::randomInRange(int low, int high) {
  // Swapped bounds are reordered, because uniform_int_distribution needs low <= high.
  if (high < low) std::swap(low, high);
  return std::uniform_int_distribution<int>(low, high)(m_random);
}

bool ConsolePacer::stopRequested() const { return g_stops >= 1; }

bool ConsolePacer::abortAsked() { return g_stops >= 2; }

void ConsolePacer::requestStop() {
  // Never lowers the counter and never raises it to the abort level.
  if (g_stops < 1) g_stops = 1;
}

void ConsolePacer::installSignalHandlers() { platform::onStopRequests(&onStopRequest); }

Answer ConsolePrompts::ask(const Question& question) {
  // Only deleting questions depend on agreeToDelete; every other question is answered yes.
  const Answer answer = question.deletes && !m_deleteAgreed ? Answer::No : Answer::Yes;
  m_err << codepage::gbkToUtf8(question.caption) << ": " << codepage::gbkToUtf8(question.message)
        << " -> " << (answer == Answer::Yes ? "yes" : "no (deleting needs --yes)") << "\n";
  return answer;
}

void ConsolePrompts::tell(const Text& message, const Text& caption) {
  m_err << codepage::gbkToUtf8(caption) << ": " << codepage::gbkToUtf8(message) << "\n";
}

bool ConsoleLogin::showLogin(const Text& why) {
  if (!why.empty()) m_err << "netdisk-batch-cli: " << codepage::gbkToUtf8(why) << "\n";
  m_err << "netdisk-batch-cli cannot show the login page. Log in with a browser at " << m_webHost
        << "/, export its cookies as a Netscape cookie file and pass it with --cookies FILE.\n"
        << "Against netdisk-sim: curl -c FILE -d username=demo -d password=demo " << m_webHost
        << "/login\n";
  // Always false, because the terminal cannot complete a login itself.
  return false;
}

void ConsoleLogin::showVerification() {
  m_err << "netdisk-batch-cli: the service asks for a security verification: open " << m_webHost
        << "/disk/home in a browser, pass the check there, then run the command again\n";
}

}  // namespace netdisk::cli
