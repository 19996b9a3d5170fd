#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace netdisk::ui {

inline constexpr int kDefaultFindTimeoutMs = 31536000;

/// A visible top-level window of this program, never a tool tip or pop-up: the first (the active
/// one, then the others latest activated first) whose title contains `titlePart` or whose class
/// name contains `classPart`; the filter applies only when both parts are given. Null when
/// `timeoutMs` passes first (-1 or absent: kDefaultFindTimeoutMs; 0: null at once, without
/// looking).
QWidget* findProcessWindow(std::optional<QString> titlePart = std::nullopt,
                           std::optional<QString> classPart = std::nullopt,
                           std::optional<int> timeoutMs = std::nullopt);

/// A message box owned by `owner` (absent: the program's frontmost window; null: no owner).
/// `style` holds the Windows message box bits (absent: 64, information icon and OK); the caption
/// defaults to "友情提醒". Gives the number of the button pressed minus one (0 OK, 1 Cancel,
/// 2 Abort, 3 Retry, 4 Ignore, 5 Yes, 6 No), -1 when no box could be shown.
int ownerMessageBox(std::optional<QString> message = std::nullopt,
                    std::optional<int> style = std::nullopt,
                    std::optional<QString> caption = std::nullopt,
                    std::optional<QWidget*> owner = std::nullopt);

}  // namespace netdisk::ui
