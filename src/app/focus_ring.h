#pragma once

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace netdisk {

/// A frame drawn around whichever control inside `area` has the keyboard focus, whatever the
/// style draws itself; tabbing to a control out of sight scrolls it into view.
class FocusRing : public QWidget {
  Q_OBJECT

 public:
  explicit FocusRing(QScrollArea* area);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void focusMoved(QWidget* now);
  void follow();

  QScrollArea* m_area;
  QPointer<QWidget> m_target;
};

}  // namespace netdisk
