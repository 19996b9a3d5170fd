#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "listing/listing.h"
#include "plan/plan.h"
#include "run/batch.h"

// The rows the page shows, as the window's list model holds them: the search's rows with the
// preview's plan, or a batch with its outcomes; in the order and under the filter the user
// chose. Written by the command's thread (through the progress port), by the preview's planner
// and by the page's requests; read by the page a window of rows at a time.
namespace netdisk::page {

enum class SortKey { List, Name, Path, Status, NewName, Size, Time, Group };

/// The search's rows as they stand, and the order shown: what a plan is made over.
struct ViewSnapshot {
  std::shared_ptr<const Listing> listing;
  std::vector<std::size_t> order;  // every row, the shown ones first
};

class PageView {
 public:
  PageView();

  /// The search's rows (rowsAdded, listingCleared) and, after a command, the rows as the state
  /// holds them.
  void clearSearch();
  void appendSearch(const Listing& from, std::size_t first, std::size_t count);
  void setSearch(const Listing& listing);
  /// The user's ticks go into the listing a command works on.
  void copySelectionTo(Listing& listing) const;
  /// Ticks or unticks rows (listing indexes); false when none of them exists.
  bool select(const std::vector<std::size_t>& rows, bool selected);
  enum class Tick { All, None, Invert };
  /// Ticks, unticks or turns every row shown (the filter's rows).
  void selectShown(Tick tick);

  /// A batch begins: its rows and outcomes are shown until the next preview or search.
  void showBatch(std::shared_ptr<const Batch> batch);
  void batchRowsChanged(std::size_t first, std::size_t last);
  bool showingBatch() const;

  /// The search's rows are shown again (a preview begins).
  void showSearch();
  /// What a plan is made over.
  ViewSnapshot snapshot() const;
  /// Shows `plan`, made over `basis`, unless the rows changed since (false then).
  bool setPlan(const std::shared_ptr<const Listing>& basis, std::shared_ptr<const Plan> plan);
  /// Rows `from` .. `from + count - 1` of those shown, under the plan `quick(listing, order,
  /// rows)` makes of them alone, as rows() gives them: a first look before the whole plan.
  template <typename Quick>
  nlohmann::json quickRows(Quick quick, std::size_t from, std::size_t count) {
    std::lock_guard lock(m_mutex);
    m_batch.reset();
    arrangeLocked();
    std::vector<std::size_t> rows;
    for (std::size_t at = from; at < m_order.size() && at < from + count; ++at)
      rows.push_back(m_order[at]);
    const Plan plan = quick(*m_search, shownOrderLocked(), rows);
    return rowsLocked(from, count, &plan);
  }

  /// The order and filter of the rows shown.
  void arrange(SortKey key, bool descending, std::string filterUtf8);
  /// Every listed row in the order shown, the rows the filter hides after them.
  std::vector<std::size_t> shownOrder() const;

  /// {"total","shown","from","batch","rows":[…]}: rows `from` .. `from + count - 1` of those
  /// shown.
  nlohmann::json rows(std::size_t from, std::size_t count) const;

 private:
  void arrangeLocked();
  std::vector<std::size_t> shownOrderLocked() const;
  nlohmann::json rowsLocked(std::size_t from, std::size_t count, const Plan* plan) const;
  /// The search's rows to change: a copy when a plan is being made over them.
  Listing& searchToChange();
  const Listing& shownListing() const;
  const Plan* shownPlan() const;

  mutable std::mutex m_mutex;
  std::shared_ptr<Listing> m_search;     // never null
  std::shared_ptr<const Plan> m_plan;    // the preview of the search's rows
  std::shared_ptr<const Batch> m_batch;  // a batch's rows and plan
  std::vector<RowOutcome> m_outcomes;    // its outcomes, copied as they come
  SortKey m_key = SortKey::List;
  bool m_descending = false;
  std::string m_filter;              // lower case UTF-8
  std::vector<std::size_t> m_order;  // the rows shown, in order
};

}  // namespace netdisk::page
