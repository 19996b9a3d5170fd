/*
 * Keeps a bounded, numbered log of page events behind one mutex. post appends an event and wakes
 * every waiter, and after blocks until a newer number arrives or the log closes. now snapshots the
 * last number together with the latest data of each type, and keptAfter tells a reconnecting page
 * whether its gap is still held.
 */
#include "page/page_events.h"

namespace netdisk::page {
namespace {
constexpr std::size_t kKept = 2000;
}

void PageEvents::post(std::string type, std::string data) {
  {
    std::lock_guard lock(m_mutex);
    m_latest[type] = data;
    m_events.push_back({++m_last, std::move(type), std::move(data)});
    // Only the newest 2000 stay, while numbers keep rising, so the front's id marks the oldest
    // point a page can resume from.
    if (m_events.size() > kKept) m_events.pop_front();
  }
  m_posted.notify_all();
}

std::vector<PageEvent> PageEvents::after(std::uint64_t after, std::chrono::milliseconds wait) {
  std::unique_lock lock(m_mutex);
  m_posted.wait_for(lock, wait, [&] { return m_closed || m_last > after; });
  std::vector<PageEvent> events;
  if (m_closed) return events;
  for (const PageEvent& event : m_events)
    if (event.id > after) events.push_back(event);
  return events;
}

PageEventsAt PageEvents::now() const {
  std::lock_guard lock(m_mutex);
  return {m_last, m_latest};
}

bool PageEvents::keptAfter(std::uint64_t after) const {
  std::lock_guard lock(m_mutex);
  // With events 5..2004 kept, after=4 can catch up (5 <= 5) but after=3 has lost event 4; an after
  // beyond m_last is refused.
  return after <= m_last && (m_events.empty() || m_events.front().id <= after + 1);
}

void PageEvents::close() {
  {
    std::lock_guard lock(m_mutex);
    m_closed = true;
  }
  m_posted.notify_all();
}

bool PageEvents::closed() const {
  std::lock_guard lock(m_mutex);
  return m_closed;
}

std::string PageEvents::streamText(const std::vector<PageEvent>& events) {
  std::string text;
  for (const PageEvent& event : events)
    text += "id: " + std::to_string(event.id) + "\nevent: " + event.type + "\ndata: " + event.data +
            "\n\n";
  return text;
}

}  // namespace netdisk::page
