/*
 * POSIX versions of the platform calls: XDG or HOME based folders, raw descriptors for files,
 * signals for stop requests, getrandom for random bytes and a spawned xdg-open for links. A file
 * is opened with openAppend, filled by writeSome and made durable by syncFile. It is then
 * published by commitFile, which never overwrites, or by replaceFile, which does. onStopRequests
 * must run before a signal can reach the callback. endOnNextInterrupt hands SIGINT back to its
 * default, so the next one ends the process.
 */
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/platform.h"

extern char** environ;

namespace netdisk::platform {
namespace {
// Set by onStopRequests and called from the signal handler; while it is null, a signal does
// nothing.
void (*g_onStop)() = nullptr;

void onSignal(int) {
  if (g_onStop) g_onStop();
}
}  // namespace

std::string stateHome() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // Only an absolute value is used; otherwise the result is $HOME/.local/state. It is empty when
  // HOME is unset or relative, and noStateHomeReason gives the text for that case.
  if (state && *state == '/') return state;
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return {};
  return std::string(home) + "/.local/state";
}

std::string configHome() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return config;
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return {};
  return std::string(home) + "/.config";
}

std::string noStateHomeReason() {
  return "no folder to keep the record in: neither HOME nor XDG_STATE_HOME is an absolute path";
}

std::filesystem::path fsPath(const std::string& utf8) { return std::filesystem::path(utf8); }

// The parent chain is made first by recursion, and each new folder gets mode 0700. For "/a/b" with
// both missing, "/a" is made first, and its slash at 0 stops the recursion.
bool makeOwnerFolder(const std::string& path, std::string& why) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    why = path + ": not a folder";
    return false;
  }
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !makeOwnerFolder(path.substr(0, slash), why))
    return false;
  // EEXIST counts as success because another process may make the folder between the stat and the
  // mkdir.
  if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
  why = path + ": " + std::strerror(errno);
  return false;
}

int openAppend(const std::string& path, bool createNew) {
  // With O_EXCL the open fails when the file already exists; new files get 0600, and O_CLOEXEC
  // keeps the descriptor from spawned children.
  return createNew ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600)
                   : ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
}

long long writeSome(int file, const char* data, std::size_t size) {
  // Only a write interrupted before any byte is retried; a short count is returned as it is, for
  // the caller to compare with `size`.
  for (;;) {
    const ssize_t written = ::write(file, data, size);
    if (written >= 0 || errno != EINTR) return written;
  }
}

bool syncFile(int file) { return ::fsync(file) == 0; }

void closeFile(int file) { ::close(file); }

bool commitFile(const std::string& from, const std::string& to) {
  // A hard link fails where `to` exists; the temporary name then goes.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  // The folder is synced so that the new name also lasts. "a.txt" gives ".", and "/a.txt" gives
  // "/".
  const size_t slash = to.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : to.substr(0, slash);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const bool synced = ::fsync(dir) == 0;
  ::close(dir);
  return synced;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool replaceFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool readableByOthers(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

std::tm utcTime(std::time_t when) {
  std::tm parts{};
  gmtime_r(&when, &parts);
  return parts;
}

std::tm localTime(std::time_t when) {
  std::tm parts{};
  localtime_r(&when, &parts);
  return parts;
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void prepareConsole() {}

void guardStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Only a descriptor that fcntl reports as EBADF, that is closed, is replaced.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() gives the lowest free number: this one.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // Example: with 0 closed and 1 and 2 open, the open returns 0, which is kept.
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

void onStopRequests(void (*onStop)()) {
  g_onStop = onStop;
  struct sigaction action {};
  action.sa_handler = &onSignal;
  sigemptyset(&action.sa_mask);
  // sa_flags stays zero, so SA_RESTART is not set and an interrupted blocking call returns EINTR.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // With SIGPIPE ignored, a write to a closed pipe or socket fails with EPIPE instead of ending
  // the process.
  std::signal(SIGPIPE, SIG_IGN);
}

void endOnNextInterrupt() { std::signal(SIGINT, SIG_DFL); }

void writeStandardError(std::string_view text) {
  // What write() returns does not matter here: there is nowhere else to say it.
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

std::string randomBytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    // getrandom may give fewer bytes than asked, so the loop fills the rest; any failure other
    // than EINTR gives an empty string.
    const ssize_t read = getrandom(bytes.data() + got, size - got, 0);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) return {};
    got += static_cast<std::size_t>(read);
  }
  return bytes;
}

void runInBackground() {
  // SCHED_IDLE: only when nothing else wants the processor (Linux; elsewhere the lowest nice).
#ifdef SCHED_IDLE
  sched_param none{};
  // SCHED_IDLE takes priority 0, hence the zeroed parameter; the result is not checked.
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
#else
  [[maybe_unused]] const int ignored = nice(19);
#endif
}

bool openBrowser(const std::string& url) {
  // xdg-open finds the user's browser; its own output does not belong on the terminal.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // All three standard streams of the child point to /dev/null.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = -1;
  // posix_spawnp searches PATH and returns an error number instead of setting errno. Success means
  // only that xdg-open started.
  const int failed = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  // Reaped when it ends, so that no zombie is left while the program runs on.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace netdisk::platform
