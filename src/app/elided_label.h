#pragma once

#include <QLabel>

namespace netdisk {

/// A one-line label whose text, when longer than the label is wide, shows cut with "…"; its
/// tool tip then gives the whole text. `text()` is always the whole text.
class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  /// The text as drawn: whole, or cut to the width with "…" at its end.
  QString shownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
};

}  // namespace netdisk
