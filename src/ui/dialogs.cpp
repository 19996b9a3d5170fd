/*
 * QtDialogs serves each Dialogs request with an on-screen dialog: message boxes go through
 * ownerMessageBox, and file names and text lines go through Qt's standard static dialogs.
 */
#include "ui/dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>

#include "ui/message_box.h"

namespace netdisk::ui {

int QtDialogs::messageBox(const QString& message, int style, const QString& caption,
                          QWidget* owner) {
  return ownerMessageBox(message, style, caption, owner);
}

QString QtDialogs::openFileName(QWidget* owner, const QString& caption, const QString& filter) {
  return QFileDialog::getOpenFileName(owner, caption, QString(), filter);
}

QString QtDialogs::saveFileName(QWidget* owner, const QString& caption, const QString& suggested,
                                const QString& filter) {
  return QFileDialog::getSaveFileName(owner, caption, suggested, filter);
}

std::optional<QString> QtDialogs::textInput(QWidget* owner, const QString& caption,
                                            const QString& label, const QString& initial) {
  bool ok = false;
  const QString text =
      QInputDialog::getText(owner, caption, label, QLineEdit::Normal, initial, &ok);
  // The ok flag, not the text, tells a cancel from an accepted empty line, so an empty entry still
  // gives a value.
  return ok ? std::optional<QString>(text) : std::nullopt;
}

}  // namespace netdisk::ui
