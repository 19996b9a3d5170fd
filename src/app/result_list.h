#pragma once

#include <QSortFilterProxyModel>
#include <QTableView>
#include <cstddef>
#include <vector>

namespace netdisk {

class ResultModel;

/// The rows shown: those whose name or path holds the filter text (any case), in the order of
/// the column the user sorted by, else in list order.
class ShownRows : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void setText(const QString& text);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  QString m_text;
};

/// 超级列表框1: the listing through a sort and filter proxy; whole-row selection, no editing
/// but the check boxes. During a run it keeps the row four below the current one in view,
/// unless the user has scrolled the list himself.
class ResultList : public QTableView {
  Q_OBJECT

 public:
  ResultList(ResultModel& model, QWidget* parent = nullptr);

  ResultModel& rows() { return m_model; }
  ShownRows& shown() { return m_proxy; }
  /// Shows only the rows whose name or path holds `text` (any case); empty shows all.
  void setFilterText(const QString& text);
  /// Ticks or unticks every shown row; `invert` flips each.
  void tickShown(bool ticked);
  void invertShown();

  /// A run begins or ends: the list follows the run until the user scrolls it.
  void setFollowing(bool following);
  /// Every row of the listing in the order shown: the rows the filter text hides follow, in
  /// list order. A counter counts in this order.
  std::vector<std::size_t> shownOrder() const;
  /// Scrolls listing row `row` into view when following (a row that does not exist leaves the
  /// list as it is).
  void followRow(std::size_t row);
  /// Sizes the columns to their texts within the list's width (names first), until the user
  /// sizes one himself.
  void fitColumns();
  void fitEmpty();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  ResultModel& m_model;
  ShownRows m_proxy;
  bool m_following = false;
  bool m_scrolling = false;  // our own scrolling, not the user's
  bool m_fitting = false;    // our own sizing of the columns
  bool m_fitQueued = false;  // a sizing waits for the event loop
  bool m_userSized = false;  // the user has sized a column
};

}  // namespace netdisk
