#pragma once

#include <QScrollArea>

namespace netdisk {

/// A scroll area that scrolls only up and down and is always as wide as what it holds needs,
/// however that changes (fonts, texts, a scale factor), so that nothing in it is cut off.
class FittedScrollArea : public QScrollArea {
  Q_OBJECT

 public:
  explicit FittedScrollArea(QWidget* content, QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fitWidth();
};

}  // namespace netdisk
