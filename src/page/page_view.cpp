/*
 * Keeps what the page's table shows and serves it in pages of JSON rows. The search listing is
 * shared by pointer and copied before a change when anyone else still holds it, so snapshots and
 * plans keep the listing they were made from. A batch, once shown, replaces the search as the
 * shown listing, with its own plan and a copy of its row outcomes. m_order holds the shown
 * listing's row indices after the text filter and the sort; each change to the listing, batch,
 * plan or sort rebuilds it through arrangeLocked. Every public method takes m_mutex; the Locked
 * helpers assume it is held.
 */
#include "page/page_view.h"

#include <algorithm>

#include "listing/words.h"
#include "plan/name_order.h"
#include "run/row_view.h"
#include "text/codepage.h"

namespace netdisk::page {
namespace {

// Lowers ASCII letters only; bytes of multibyte UTF-8 are left alone, so the filter ignores case
// for Latin letters only.
std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

nlohmann::json rowJson(const Listing& listing, const Plan* plan, const RowOutcome* outcome,
                       std::size_t row) {
  const RowView view = rowView(listing, plan, outcome, row, true);
  nlohmann::json changed = nlohmann::json::array();
  // Each changed span of the new name goes out as a [start, length] pair.
  for (const ChangedPart& part : view.changed) changed.push_back({part.start, part.length});
  const ListedFile& file = listing.row(row);
  return {{"row", row},
          {"name", view.name},
          {"path", view.path},
          {"isDir", file.isDir},
          {"selected", file.selected},
          {"status", view.status},
          {"state", wordOf(view.facts.outcome.status)},
          {"newName", view.newName},
          {"changed", std::move(changed)},
          {"check", wordOf(view.facts.check)},
          {"mend", toMend(view.facts.check)},
          {"reason", view.reason},
          {"size", view.size},
          {"mtime", view.mtime},
          {"dest", view.dest},
          {"group", view.group}};
}

}  // namespace

PageView::PageView() : m_search(std::make_shared<Listing>()) {}

Listing& PageView::searchToChange() {
  // The listing is copied when a snapshot or a plan's basis also holds it, so those holders never
  // see it change; the caller must hold m_mutex.
  if (m_search.use_count() > 1) m_search = std::make_shared<Listing>(*m_search);
  return *m_search;
}

void PageView::clearSearch() {
  std::lock_guard lock(m_mutex);
  m_search = std::make_shared<Listing>();
  m_plan.reset();
  m_batch.reset();
  m_order.clear();
}

void PageView::appendSearch(const Listing& from, std::size_t first, std::size_t count) {
  std::lock_guard lock(m_mutex);
  Listing& search = searchToChange();
  // The loop stops at the end of `from`, so a count that runs past it appends only the rows that
  // exist.
  for (std::size_t i = first; i < first + count && i < from.size(); ++i)
    search.append(from.row(i), from.row(i).problem != PathProblem::LostCharacter);
  // If the rows did not line up, for example with 10 rows held and rows 12 to 14 of 15 sent, which
  // leaves 13, the whole listing is copied.
  if (search.size() != from.size()) search = from;  // out of step: copied afresh
  if (from.incomplete()) search.markIncomplete();
  // Any plan is dropped because the rows it was made for changed.
  m_plan.reset();
  // While a batch is shown, m_order belongs to the batch's listing, so it is left alone.
  if (!m_batch) arrangeLocked();
}

void PageView::setSearch(const Listing& listing) {
  std::lock_guard lock(m_mutex);
  m_search = std::make_shared<Listing>(listing);
  m_plan.reset();
  if (!m_batch) arrangeLocked();
}

void PageView::copySelectionTo(Listing& listing) const {
  std::lock_guard lock(m_mutex);
  // Selection is copied only between listings of the same size; otherwise the target is left
  // unchanged.
  if (listing.size() != m_search->size()) return;
  for (std::size_t i = 0; i < listing.size(); ++i) listing.select(i, m_search->row(i).selected);
}

bool PageView::select(const std::vector<std::size_t>& rows, bool selected) {
  std::lock_guard lock(m_mutex);
  bool any = false;
  for (const std::size_t row : rows) {
    if (row >= m_search->size()) continue;
    // After the first copy the listing is no longer shared, so at most one copy is made per call.
    searchToChange().select(row, selected);
    any = true;
  }
  // True when at least one row was in range; rows past the end are skipped without a fault.
  return any;
}

void PageView::selectShown(Tick tick) {
  std::lock_guard lock(m_mutex);
  if (m_batch) return;
  Listing& search = searchToChange();
  // Only rows that pass the filter change; Invert flips each, All sets them, any other tick clears
  // them.
  for (const std::size_t row : m_order)
    search.select(row, tick == Tick::Invert ? !search.row(row).selected : tick == Tick::All);
}

void PageView::showBatch(std::shared_ptr<const Batch> batch) {
  std::lock_guard lock(m_mutex);
  // A null batch leaves no outcomes; otherwise the batch's outcomes so far are copied for rows()
  // to read.
  m_outcomes = batch ? batch->run.rows : std::vector<RowOutcome>();
  m_batch = std::move(batch);
  arrangeLocked();
}

void PageView::batchRowsChanged(std::size_t first, std::size_t last) {
  std::lock_guard lock(m_mutex);
  if (!m_batch) return;
  const std::vector<RowOutcome>& rows = m_batch->run.rows;
  // The copy follows the batch's row count, then rows first through last, both included, are
  // refreshed.
  if (m_outcomes.size() != rows.size()) m_outcomes.resize(rows.size());
  for (std::size_t i = first; i <= last && i < rows.size(); ++i) m_outcomes[i] = rows[i];
}

bool PageView::showingBatch() const {
  std::lock_guard lock(m_mutex);
  return m_batch != nullptr;
}

void PageView::arrange(SortKey key, bool descending, std::string filterUtf8) {
  std::lock_guard lock(m_mutex);
  m_key = key;
  m_descending = descending;
  m_filter = lowerAscii(std::move(filterUtf8));
  arrangeLocked();
}

const Listing& PageView::shownListing() const { return m_batch ? m_batch->listing : *m_search; }

const Plan* PageView::shownPlan() const {
  if (m_batch) return &m_batch->plan;
  // A plan is shown only while it has one row per search row, so a plan made for an older listing
  // is hidden.
  return m_plan && m_plan->rows.size() == m_search->size() ? m_plan.get() : nullptr;
}

void PageView::showSearch() {
  std::lock_guard lock(m_mutex);
  m_batch.reset();
  arrangeLocked();
}

ViewSnapshot PageView::snapshot() const {
  std::lock_guard lock(m_mutex);
  // The snapshot shares the search listing, so later changes copy it first; with a batch shown the
  // order is left empty.
  return {m_search, m_batch ? std::vector<std::size_t>() : shownOrderLocked()};
}

bool PageView::setPlan(const std::shared_ptr<const Listing>& basis,
                       std::shared_ptr<const Plan> plan) {
  std::lock_guard lock(m_mutex);
  // A plan made from a listing that has since been replaced, or that arrives while a batch is
  // shown, is refused.
  if (basis != m_search || m_batch) return false;
  m_plan = std::move(plan);
  // Only the new-name and group sorts depend on the plan, so only they are rebuilt.
  if (m_key == SortKey::NewName || m_key == SortKey::Group) arrangeLocked();
  return true;
}

void PageView::arrangeLocked() {
  const Listing& listing = shownListing();
  const Plan* plan = shownPlan();
  m_order.clear();
  m_order.reserve(listing.size());
  for (std::size_t i = 0; i < listing.size(); ++i) {
    if (!m_filter.empty()) {
      const ListedFile& file = listing.row(i);
      // The filter looks at the path in UTF-8: sentPath when set, otherwise the GBK path
      // converted.
      const std::string path =
          lowerAscii(file.sentPath.empty() ? codepage::gbkToUtf8(file.path) : file.sentPath);
      if (path.find(m_filter) == std::string::npos) continue;
    }
    m_order.push_back(i);
  }
  const auto status = [&](std::size_t i) {
    // Without a batch every row has status 0, so a status sort keeps listing order.
    return m_batch && i < m_outcomes.size() ? int(m_outcomes[i].status) : 0;
  };
  const auto newName = [&](std::size_t i) -> const Text& {
    // Without a plan the new name is the current name.
    return plan ? plan->rows[i].newName : listing.row(i).name;
  };
  // A duplicate sweep's groups in their order, the rows in no group after them.
  const auto group = [&](std::size_t i) { return plan ? plan->rows[i].group : kNoRow; };
  // Folders have no size: they come before the files.
  const auto size = [&](std::size_t i) {
    return listing.row(i).isDir ? FileMeta::kUnknown : listing.row(i).meta.size;
  };
  // Names in natural order (2 before 10), each row's key made once.
  std::vector<std::string> nameKeys;
  if (m_key == SortKey::Name) {
    nameKeys.resize(listing.size());
    // Keys are built only for rows that passed the filter, since only they are compared.
    for (const std::size_t i : m_order) nameKeys[i] = naturalSortKey(listing.row(i).name);
  }
  const auto before = [&](std::size_t a, std::size_t b) {
    switch (m_key) {
      case SortKey::Name:
        return nameKeys[a] < nameKeys[b];
      case SortKey::Path:
        return listing.row(a).path < listing.row(b).path;
      case SortKey::Status:
        return status(a) < status(b);
      case SortKey::NewName:
        return newName(a) < newName(b);
      case SortKey::Size:
        return size(a) < size(b);
      case SortKey::Time:
        return listing.row(a).meta.mtime < listing.row(b).meta.mtime;
      case SortKey::Group:
        return group(a) < group(b);
      case SortKey::List:
        break;
    }
    return false;
  };
  if (m_key != SortKey::List)
    std::stable_sort(m_order.begin(), m_order.end(), [&](std::size_t a, std::size_t b) {
      // Descending swaps the arguments instead of reversing the result, so rows with equal keys
      // keep listing order either way.
      return m_descending ? before(b, a) : before(a, b);
    });
  else if (m_descending)
    std::reverse(m_order.begin(), m_order.end());
}

std::vector<std::size_t> PageView::shownOrder() const {
  std::lock_guard lock(m_mutex);
  return shownOrderLocked();
}

std::vector<std::size_t> PageView::shownOrderLocked() const {
  std::vector<std::size_t> order = m_order;
  std::vector<bool> placed(shownListing().size(), false);
  // Rows the filter hides are appended after the shown ones in listing order; with five rows and
  // rows 1 and 3 shown this gives 1, 3, 0, 2, 4.
  for (const std::size_t row : order) placed[row] = true;
  for (std::size_t row = 0; row < placed.size(); ++row)
    if (!placed[row]) order.push_back(row);
  return order;
}

nlohmann::json PageView::rows(std::size_t from, std::size_t count) const {
  std::lock_guard lock(m_mutex);
  return rowsLocked(from, count, shownPlan());
}

nlohmann::json PageView::rowsLocked(std::size_t from, std::size_t count, const Plan* plan) const {
  const Listing& listing = shownListing();
  nlohmann::json rows = nlohmann::json::array();
  // `from` counts positions in the filtered, sorted order, not listing rows; from=100, count=50
  // gives the rows at positions 100 to 149.
  for (std::size_t at = from; at < m_order.size() && at < from + count; ++at) {
    const std::size_t row = m_order[at];
    const RowOutcome* outcome = m_batch && row < m_outcomes.size() ? &m_outcomes[row] : nullptr;
    rows.push_back(rowJson(listing, plan, outcome, row));
  }
  // total counts every row of the shown listing and shown counts only those passing the filter, so
  // the page can size its table.
  return {{"total", listing.size()},
          {"shown", m_order.size()},
          {"from", from},
          {"batch", m_batch != nullptr},
          {"placing", plan && placesRows(plan->operation)},
          {"grouping", plan && plan->grouped},
          {"rows", std::move(rows)}};
}

}  // namespace netdisk::page
