#pragma once

// The Windows message box bits and answer that ownerMessageBox takes and gives.
namespace netdisk::ui::box {

inline constexpr int kYesNo = 0x04;
inline constexpr int kQuestionIcon = 0x20;
inline constexpr int kWarningIcon = 0x30;
inline constexpr int kInformationIcon = 0x40;
inline constexpr int kSecondButtonDefault = 0x100;
inline constexpr int kYesAnswer = 5;

}  // namespace netdisk::ui::box
