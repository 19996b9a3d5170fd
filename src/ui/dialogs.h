#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace netdisk::ui {

/// What the program asks of the user in dialogs of its own: a message box, a file to open or to
/// save, a line of text. The desktop program shows them (QtDialogs); tests answer them. Every
/// window that asks is given the one the program was made with.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  /// A message box, as ownerMessageBox shows it: gives the button pressed minus one.
  virtual int messageBox(const QString& message, int style, const QString& caption,
                         QWidget* owner) = 0;
  /// A file to read; empty when the user cancelled.
  virtual QString openFileName(QWidget* owner, const QString& caption, const QString& filter) = 0;
  /// A file to write, `suggested` offered; empty when the user cancelled.
  virtual QString saveFileName(QWidget* owner, const QString& caption, const QString& suggested,
                               const QString& filter) = 0;
  /// A line of text, `initial` offered; none when the user cancelled.
  virtual std::optional<QString> textInput(QWidget* owner, const QString& caption,
                                           const QString& label, const QString& initial) = 0;
};

/// The dialogs shown on the screen.
class QtDialogs : public Dialogs {
 public:
  int messageBox(const QString& message, int style, const QString& caption,
                 QWidget* owner) override;
  QString openFileName(QWidget* owner, const QString& caption, const QString& filter) override;
  QString saveFileName(QWidget* owner, const QString& caption, const QString& suggested,
                       const QString& filter) override;
  std::optional<QString> textInput(QWidget* owner, const QString& caption, const QString& label,
                                   const QString& initial) override;
};

}  // namespace netdisk::ui
