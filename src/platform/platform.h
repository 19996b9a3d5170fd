#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// What differs between POSIX and Windows, in one place: the core and the command line call only
// this. Paths are UTF-8 on both.
namespace netdisk::platform {

/// The base folder of the program's state: $XDG_STATE_HOME (when absolute) or ~/.local/state;
/// %LOCALAPPDATA% on Windows. Empty when none is known (no home folder): nothing is kept then.
std::string stateHome();
/// The base folder of the program's settings: $XDG_CONFIG_HOME (when absolute) or ~/.config;
/// %APPDATA% on Windows. Empty when none is known.
std::string configHome();
/// Why stateHome() is empty, for the user.
std::string noStateHomeReason();
/// A UTF-8 path as the file system functions of the standard library take it.
std::filesystem::path fsPath(const std::string& utf8);

/// Makes `path` and the folders above it that are missing, readable by the owner only; `why`
/// names what failed.
bool makeOwnerFolder(const std::string& path, std::string& why);
/// Opens a file for appending, binary (no newline translation) and not inherited by children;
/// `createNew` creates it for its owner only and fails with EEXIST when it is there. -1 with
/// errno set on failure.
int openAppend(const std::string& path, bool createNew);
/// Writes some of `data`: the bytes written, or -1 with errno set.
long long writeSome(int file, const char* data, std::size_t size);
/// Puts what was written on the disk; false with errno set.
bool syncFile(int file);
void closeFile(int file);
/// Puts a file whole into place under a new name in the same folder, never over a file that is
/// there, and syncs the folder; false with errno set.
bool commitFile(const std::string& from, const std::string& to);
/// Puts `from` in the place of `to` at once, over a file that is there; false when it cannot.
bool replaceFile(const std::string& from, const std::string& to);
/// Writes `text` as the whole of the file `path`, readable by its owner only: written beside it,
/// synced, then put in the old one's place at once (a crash leaves the old file or the new, never
/// a part). The folders above it are made when missing; false with `why` when it cannot.
bool writeOwnerFile(const std::string& path, std::string_view text, std::string& why);
/// Removes a file; false when it could not be.
bool removeFile(const std::string& path);
/// Whether others than its owner may read the file (a file of a login must not be readable).
bool readableByOthers(const std::string& path);

/// The calendar time of `when` in UTC, and in the local time zone.
std::tm utcTime(std::time_t when);
std::tm localTime(std::time_t when);

/// The program's arguments in UTF-8 (Windows gives them in UTF-16, not in the ANSI code page).
std::vector<std::string> utf8Arguments(int argc, char** argv);
/// The console shows UTF-8 output as such.
void prepareConsole();
/// Standard input, output and error that are closed are opened onto the null device, so that
/// no file the program opens is given their numbers (a record written to standard output).
void guardStandardStreams();
/// `onStop` runs on an interrupt (Ctrl-C), a hang-up or a closed console, or a termination
/// request; it may only touch atomic flags and call writeStandardError. A broken pipe is ignored.
void onStopRequests(void (*onStop)());
/// The next interrupt ends the program at once, as if no handler were installed.
void endOnNextInterrupt();
/// Writes to standard error unbuffered; safe inside `onStop`.
void writeStandardError(std::string_view text);
/// `size` random bytes from the operating system's generator (for secrets); empty when it
/// gave none.
std::string randomBytes(std::size_t size);
/// The calling thread yields the processor to every other (work that may lag, such as a plan a
/// newer keystroke may replace).
void runInBackground();
/// Opens `url` in the user's default browser without waiting for it; false when it could not
/// be started.
bool openBrowser(const std::string& url);

}  // namespace netdisk::platform
