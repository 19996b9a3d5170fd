/*
 * Implements the Shell interface for the terminal. Pauses sleep in scaled slices, work runs
 * inline, and boxes and confirmations print to the error stream. Ctrl-C is counted in g_interrupts
 * by a SIGINT handler set with std::signal. This counter lives in this file's anonymous namespace,
 * apart from g_stops in console_ports.cpp, so a ConsoleShell does not see stops counted there.
 */
#include "cli/console_shell.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include <unistd.h>

#include "text/codepage.h"

namespace netdisk::cli {
namespace {

// Ctrl-C presses so far: 1 stops the command, 2 also aborts the running request.
volatile std::sig_atomic_t g_interrupts = 0;

void note(std::string_view text) {
  // write() is safe in a signal handler; what it returns does not matter here.
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

// Saturates at 2. The second press puts SIGINT back to its default action, so a third press ends
// the process.
void onInterrupt(int) {
  if (g_interrupts < 2) g_interrupts = g_interrupts + 1;
  if (g_interrupts == 1) {
    note("\nnetdisk-batch-cli: stopping after the current request (Ctrl-C again aborts it)\n");
  } else {
    note("\nnetdisk-batch-cli: aborting the running request (Ctrl-C again ends the program)\n");
    std::signal(SIGINT, SIG_DFL);
  }
}

}  // namespace

ConsoleShell::ConsoleShell(std::ostream& err, double paceScale, std::string webHost)
    : m_err(err), m_paceScale(paceScale), m_webHost(std::move(webHost)) {}

void ConsoleShell::pause(int ms) {
  using namespace std::chrono;
  // Negative ms counts as 0 and the scale multiplies the wait. The loop simply ends on a stop or
  // at the deadline, with no result.
  const auto scaled = duration<double, std::milli>(std::max(ms, 0) * m_paceScale);
  const auto end = steady_clock::now() + duration_cast<steady_clock::duration>(scaled);
  // Sleeps in short slices so that Ctrl-C ends the wait soon.
  while (!stopRequested()) {
    const auto now = steady_clock::now();
    if (now >= end) break;
    std::this_thread::sleep_for(std::min<steady_clock::duration>(end - now, milliseconds(50)));
  }
}

// Swapped bounds are reordered before drawing.
int ConsoleShell::randomInRange(int low, int high) {
  if (high < low) std::swap(low, high);
  return std::uniform_int_distribution<int>(low, high)(m_random);
}

void ConsoleShell::openLoginWindow(AppState&) {
  m_err << "netdisk-batch-cli cannot show the login page. Log in with a browser at " << m_webHost
        << "/, export its cookies as a Netscape cookie file and pass it with --cookies FILE.\n"
        << "Against netdisk-sim: curl -c FILE -d username=demo -d password=demo " << m_webHost
        << "/login\n";
}

// style and owned are ignored, and the result is always 0.
int ConsoleShell::messageBox(std::string_view message, std::string_view caption, int, bool) {
  m_err << codepage::gbkToUtf8(caption) << ": " << codepage::gbkToUtf8(message) << "\n";
  return 0;
}

bool ConsoleShell::confirm(std::string_view message, std::string_view caption) {
  m_err << codepage::gbkToUtf8(caption) << ": " << codepage::gbkToUtf8(message) << " -> "
        << (m_confirmAnswer ? "yes" : "no (not confirmed on the command line)") << "\n";
  return m_confirmAnswer;
}

bool ConsoleShell::stopRequested() const { return g_interrupts >= 1; }

bool ConsoleShell::abortRequested() const { return g_interrupts >= 2; }

// Only SIGINT is handled; other signals keep their actions.
void ConsoleShell::installInterruptHandler() { std::signal(SIGINT, &onInterrupt); }

}  // namespace netdisk::cli
