#pragma once

#include <ostream>
#include <random>
#include <string>

#include "ports/login_flow.h"
#include "ports/pacer.h"
#include "ports/prompts.h"

// The ports of the terminal front end.
namespace netdisk::cli {

/// Pauses sleep (scaled) in short slices; a stop comes from SIGINT, SIGTERM, SIGHUP or a
/// failed write of the output.
class ConsolePacer : public Pacer {
 public:
  explicit ConsolePacer(double paceScale) : m_paceScale(paceScale) {}

  bool pause(int ms) override;
  bool pauseToFinish(int ms) override;
  int randomInRange(int low, int high) override;
  bool stopRequested() const override;
  bool abortRequested() const override { return abortAsked(); }
  double paceScale() const override { return m_paceScale; }

  /// True once a second interrupt asked to give up the running request too.
  static bool abortAsked();
  /// Asks the running command to stop, as Ctrl-C does.
  static void requestStop();
  /// Makes the first SIGINT, SIGTERM or SIGHUP stop the command after the current request, the
  /// second abort that request too, and a third SIGINT end the program as usual. SIGPIPE is
  /// ignored: a closed output shows as a failed write.
  static void installSignalHandlers();

 private:
  // Sleeps `ms` (scaled) in short slices until `ended()` says so; whether it slept it out.
  template <typename Ended>
  bool sleep(int ms, Ended ended) const;

  double m_paceScale;
  std::mt19937 m_random{std::random_device{}()};
};

/// Questions are answered yes, but one whose yes deletes, which is answered yes only once the
/// command line said --yes; both are noted on the error stream.
class ConsolePrompts : public Prompts {
 public:
  explicit ConsolePrompts(std::ostream& err) : m_err(err) {}

  Answer ask(const Question& question) override;
  void tell(const Text& message, const Text& caption) override;
  /// The command line said --yes: deleting is agreed to.
  void agreeToDelete() { m_deleteAgreed = true; }

 private:
  std::ostream& m_err;
  bool m_deleteAgreed = false;
};

/// The command line cannot show the service's pages: it says what to do instead.
class ConsoleLogin : public LoginFlow {
 public:
  ConsoleLogin(std::ostream& err, std::string webHost)
      : m_err(err), m_webHost(std::move(webHost)) {}

  bool showLogin(const Text& why) override;
  void showVerification() override;

 private:
  std::ostream& m_err;
  std::string m_webHost;
};

}  // namespace netdisk::cli
