/*
 * Windows versions of the same platform calls. Paths and arguments are kept as UTF-8 and turned
 * into UTF-16 at each API call by wide and narrow. Files are CRT descriptors from _wsopen_s, so
 * openAppend, writeSome, syncFile and closeFile pair up as they do on POSIX. Stop requests come
 * through a console control handler instead of signals. After endOnNextInterrupt, a Ctrl+C is
 * passed on to the default handler, which ends the process.
 */
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which they need.
#include <bcrypt.h>
#include <shellapi.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/platform.h"

namespace netdisk::platform {
namespace {
void (*g_onStop)() = nullptr;
// Atomic because the console handler runs on a thread the system creates, not on the thread that
// calls endOnNextInterrupt.
std::atomic<bool> g_endOnInterrupt{false};

std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  // The first call only measures and the second converts. The explicit length means no terminating
  // null is counted, and without MB_ERR_INVALID_CHARS bad UTF-8 is replaced instead of failing.
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), size);
  return out;
}

std::string narrow(const wchar_t* text) {
  // With length -1 the size includes the terminating null, so 1 means an empty string. For L"ab"
  // the size is 3 and the resize leaves "ab".
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size - 1));
  return out;
}

BOOL WINAPI onConsoleEvent(DWORD event) {
  // FALSE passes the event on to the next handler, ending with the system default.
  if (event == CTRL_C_EVENT && g_endOnInterrupt) return FALSE;  // the default: the process ends
  if (g_onStop) g_onStop();
  // Closing the console, a logoff or a shutdown end the process when this returns: give the
  // running command a moment to stop after its request.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    Sleep(4000);
  return TRUE;
}
}  // namespace

std::string stateHome() {
  if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local && *local) return narrow(local);
  if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile && *profile)
    return narrow(profile) + "\\AppData\\Local";
  return {};
}

std::string configHome() {
  if (const wchar_t* roaming = _wgetenv(L"APPDATA"); roaming && *roaming) return narrow(roaming);
  if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile && *profile)
    return narrow(profile) + "\\AppData\\Roaming";
  return {};
}

std::string noStateHomeReason() {
  return "no folder to keep the record in: neither LOCALAPPDATA nor USERPROFILE is set";
}

std::filesystem::path fsPath(const std::string& utf8) { return std::filesystem::path(wide(utf8)); }

bool makeOwnerFolder(const std::string& path, std::string& why) {
  // A folder under the user's profile is the user's own: its permissions are inherited.
  std::error_code error;
  const std::filesystem::path folder = fsPath(path);
  // The error_code overloads turn filesystem failures into a `why` text instead of an exception.
  if (std::filesystem::is_directory(folder, error)) return true;
  if (std::filesystem::exists(folder, error)) {
    why = path + ": not a folder";
    return false;
  }
  // This also makes any missing parents.
  std::filesystem::create_directories(folder, error);
  if (!error) return true;
  why = path + ": " + error.message();
  return false;
}

int openAppend(const std::string& path, bool createNew) {
  int file = -1;
  const int flags =
      _O_WRONLY | _O_APPEND | _O_BINARY | _O_NOINHERIT | (createNew ? _O_CREAT | _O_EXCL : 0);
  const errno_t error =
      _wsopen_s(&file, wide(path).c_str(), flags, _SH_DENYNO, _S_IREAD | _S_IWRITE);
  if (error != 0) {
    errno = error;
    return -1;
  }
  return file;
}

long long writeSome(int file, const char* data, std::size_t size) {
  // _write takes an unsigned count, so each call is capped at 0x40000000 bytes and a larger text
  // comes back as a short count.
  const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
  return _write(file, data, chunk);
}

bool syncFile(int file) { return _commit(file) == 0; }

void closeFile(int file) { _close(file); }

bool commitFile(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails where `to` exists.
  if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  // Errors are mapped to errno values so a caller can test EEXIST as it does on POSIX.
  errno = GetLastError() == ERROR_ALREADY_EXISTS ? EEXIST : EIO;
  return false;
}

bool removeFile(const std::string& path) { return DeleteFileW(wide(path).c_str()) != 0; }

bool replaceFile(const std::string& from, const std::string& to) {
  // MOVEFILE_WRITE_THROUGH makes the move return only after it has been flushed to disk.
  return MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool readableByOthers(const std::string&) {
  // Files under the user's profile are the user's own; there are no mode bits to read.
  return false;
}

std::tm utcTime(std::time_t when) {
  std::tm parts{};
  gmtime_s(&parts, &when);
  return parts;
}

std::tm localTime(std::time_t when) {
  std::tm parts{};
  localtime_s(&parts, &when);
  return parts;
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
  int count = 0;
  // The argv from the CRT is in the ANSI code page, so the UTF-16 command line is parsed again to
  // keep every character; if that fails, argv is used.
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(narrow(arguments[i]));
  LocalFree(arguments);
  return out;
}

void prepareConsole() {
  // Console input and output become UTF-8, matching the program's UTF-8 texts.
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
}

void guardStandardStreams() {
  // A stream without a handle has no descriptor: open the null device for it.
  for (int fd = 0; fd <= 2; ++fd) {
    // _get_osfhandle gives -1 for a descriptor with no system handle behind it.
    if (_get_osfhandle(fd) != -1) continue;
    int opened = -1;
    if (_sopen_s(&opened, "NUL", fd == 0 ? _O_RDONLY : _O_WRONLY, _SH_DENYNO, 0) != 0) continue;
    if (opened != fd) {
      // The null device is moved onto the missing descriptor number, and the extra number is
      // closed.
      _dup2(opened, fd);
      _close(opened);
    }
  }
}

void onStopRequests(void (*onStop)()) {
  g_onStop = onStop;
  SetConsoleCtrlHandler(&onConsoleEvent, TRUE);
}

void endOnNextInterrupt() { g_endOnInterrupt = true; }

void writeStandardError(std::string_view text) {
  _write(2, text.data(), static_cast<unsigned>(text.size()));
}

std::string randomBytes(std::size_t size) {
  std::string bytes(size, '\0');
  // A null algorithm handle with BCRYPT_USE_SYSTEM_PREFERRED_RNG draws from the system generator;
  // any nonzero status gives an empty string.
  if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data()), ULONG(size),
                      BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
    return {};
  return bytes;
}

// This lowers the thread's priority only; it is not an idle class.
void runInBackground() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST); }

bool openBrowser(const std::string& url) {
  const std::wstring address = wide(url);
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW returns a value above 32 on success; lower values are error codes.
  return result > 32;
}

}  // namespace netdisk::platform
