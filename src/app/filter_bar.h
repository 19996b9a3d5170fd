#pragma once

#include <QWidget>
#include <string>

#include "plan/requests.h"

class QComboBox;
class QLineEdit;

namespace netdisk {

/// What the batches act on: files or folders only, some extensions, modified between two dates,
/// sizes between two bounds. Every edit is told at once.
class FilterBar : public QWidget {
  Q_OBJECT

 public:
  explicit FilterBar(QWidget* parent = nullptr);

  /// The filter the fields say; a field that holds no date or size is named in `error`, its
  /// bound left out.
  Filter filter(std::string& error) const;
  /// Shows the kinds and extensions of `filter` (a 方案's); the dates and sizes stay.
  void setKinds(const Filter& filter);
  /// Every field (to turn them off while a command runs).
  QList<QWidget*> fields() const;

 signals:
  void edited();

 private:
  void markWrongFields();

  QComboBox* m_only = nullptr;
  QLineEdit* m_extensions = nullptr;
  QLineEdit* m_newer = nullptr;
  QLineEdit* m_older = nullptr;
  QLineEdit* m_minSize = nullptr;
  QLineEdit* m_maxSize = nullptr;
};

}  // namespace netdisk
