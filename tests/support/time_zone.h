#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

// Runs a test in a time zone of its choosing (a POSIX zone text, which Windows reads too) and
// puts the process's own back when it ends.
namespace netdisk::testing {

class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    const char* before = std::getenv("TZ");
    m_saved = before != nullptr;
    if (before) m_before = before;
    set(zone);
  }
  ~TimeZone() { set(m_saved ? m_before.c_str() : nullptr); }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  static void set(const char* zone) {
#ifdef _WIN32
    _putenv_s("TZ", zone ? zone : "");
    _tzset();
#else
    if (zone)
      setenv("TZ", zone, 1);
    else
      unsetenv("TZ");
    tzset();
#endif
  }

  bool m_saved = false;
  std::string m_before;
};

}  // namespace netdisk::testing
