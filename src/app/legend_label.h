#pragma once

#include <QLabel>
#include <QStringList>

namespace netdisk {

/// A legend of a few entries (rich text each): on one line where there is room, else wrapped
/// between entries, never inside one.
class LegendLabel : public QLabel {
  Q_OBJECT

 public:
  explicit LegendLabel(const QStringList& entries, QWidget* parent = nullptr);

  QSize sizeHint() const override;
};

}  // namespace netdisk
