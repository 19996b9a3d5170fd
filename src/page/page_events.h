#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// What happens while a command runs, as Server-Sent Events: each event has a number, so that a
// page that reconnects gets what it missed (of the last events kept).
namespace netdisk::page {

struct PageEvent {
  std::uint64_t id = 0;
  std::string type;  // the SSE event name
  std::string data;  // one line of JSON
};

/// The number of the last event and the last data of each type, taken at one moment: a page that
/// starts from it and then applies the events after `last` ends where the server is.
struct PageEventsAt {
  std::uint64_t last = 0;
  std::map<std::string, std::string> latest;
};

class PageEvents {
 public:
  /// Adds an event for every listener.
  void post(std::string type, std::string data);
  /// The events after `after`, waiting up to `wait` for one when there is none; empty when none
  /// came or the events were closed.
  std::vector<PageEvent> after(std::uint64_t after, std::chrono::milliseconds wait);
  /// The number of the last event and the last data of each type (for a page that loads).
  PageEventsAt now() const;
  /// Whether the events after `after` are all still kept (a page that reconnects can catch up).
  bool keptAfter(std::uint64_t after) const;
  /// Ends every wait: the server is closing.
  void close();
  bool closed() const;
  /// The events as an SSE stream writes them.
  static std::string streamText(const std::vector<PageEvent>& events);

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_posted;
  std::deque<PageEvent> m_events;
  std::map<std::string, std::string> m_latest;
  std::uint64_t m_last = 0;
  bool m_closed = false;
};

}  // namespace netdisk::page
