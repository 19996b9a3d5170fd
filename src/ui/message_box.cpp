/*
 * Shows a Windows-style message box through QMessageBox. The style bits choose the button group
 * (low four bits), the icon (next four) and the default button (bits 8-9). The clicked button
 * comes back as its Windows button id minus one, through buttonId.
 */
#include "ui/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <utility>
#include <vector>

namespace netdisk::ui {
namespace {

using Button = QMessageBox::StandardButton;

// Windows button ids (IDOK = 1 ... IDNO = 7) of the buttons a box can carry.
int buttonId(Button button) {
  switch (button) {
    case QMessageBox::Ok:
      return 1;
    case QMessageBox::Cancel:
      return 2;
    case QMessageBox::Abort:
      return 3;
    case QMessageBox::Retry:
      return 4;
    case QMessageBox::Ignore:
      return 5;
    case QMessageBox::Yes:
      return 6;
    case QMessageBox::No:
      return 7;
    default:
      return 0;
  }
}

// The caption of a button, in the program's language whatever the system's.
QString captionOf(Button button) {
  switch (button) {
    case QMessageBox::Ok:
      return QStringLiteral("确定");
    case QMessageBox::Cancel:
      return QStringLiteral("取消");
    case QMessageBox::Abort:
      return QStringLiteral("中止");
    case QMessageBox::Retry:
      return QStringLiteral("重试");
    case QMessageBox::Ignore:
      return QStringLiteral("忽略");
    case QMessageBox::Yes:
      return QStringLiteral("是");
    case QMessageBox::No:
      return QStringLiteral("否");
    default:
      return {};
  }
}

// The button group in the low four style bits; empty for a group we cannot show.
std::vector<Button> buttonsOf(int style) {
  switch (style & 0x0F) {
    case 0:
      return {QMessageBox::Ok};
    case 1:
      return {QMessageBox::Ok, QMessageBox::Cancel};
    case 2:
      return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case 3:
      return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case 4:
      return {QMessageBox::Yes, QMessageBox::No};
    case 5:
      return {QMessageBox::Retry, QMessageBox::Cancel};
    default:
      return {};
  }
}

QMessageBox::Icon iconOf(int style) {
  switch (style & 0xF0) {
    case 0x10:
      return QMessageBox::Critical;
    case 0x20:
      return QMessageBox::Question;
    case 0x30:
      return QMessageBox::Warning;
    case 0x40:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

int ownerMessageBox(std::optional<QString> message, std::optional<int> style,
                    std::optional<QString> caption, std::optional<QWidget*> owner) {
  // Without a widget application no box can be shown; -1 is the same answer an unsupported button
  // group gives.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return -1;
  // An owner given as null stays null, so the box has no parent; only an absent owner asks
  // findProcessWindow for the frontmost window, which waits while none is visible.
  QWidget* parent = owner ? *owner : findProcessWindow();
  const QString title = caption.value_or(QStringLiteral("友情提醒"));
  const QString text = message.value_or(QString());
  const int bits = style.value_or(64);

  // For style 0x124: group 4 gives Yes and No, 0x20 the question icon, and (0x124 >> 8) & 3 = 1
  // makes No the default.
  const std::vector<Button> buttons = buttonsOf(bits);
  // Groups 6 to 15 have no buttons here, so the box is refused rather than shown empty.
  if (buttons.empty()) return -1;
  QMessageBox box(iconOf(bits), title, text, QMessageBox::NoButton, parent);
  for (Button button : buttons) box.addButton(button)->setText(captionOf(button));
  // The default button: the first, or the second or third with 0x100 or 0x200.
  box.setDefaultButton(buttons[std::min<size_t>((bits >> 8) & 0x3, buttons.size() - 1)]);
  // Escape means Cancel when present, else No; the OK and Abort/Retry/Ignore groups get no
  // explicit escape button.
  if (std::find(buttons.begin(), buttons.end(), QMessageBox::Cancel) != buttons.end()) {
    box.setEscapeButton(QMessageBox::Cancel);
  } else if (std::find(buttons.begin(), buttons.end(), QMessageBox::No) != buttons.end()) {
    box.setEscapeButton(QMessageBox::No);
  }
  box.exec();
  // A button that buttonId does not list maps to 0, so the result is then -1.
  return buttonId(box.standardButton(box.clickedButton())) - 1;
}

}  // namespace netdisk::ui
