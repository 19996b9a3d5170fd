#pragma once

// The service's error numbers (errno of an answer, task_errno of a task, error_code of a failed
// item), named once.
namespace netdisk::service_errno {

inline constexpr int kOk = 0;
inline constexpr int kLoginExpired = -6;    // not logged in, or the login expired
inline constexpr int kNameNotAllowed = -7;  // name not allowed, or no access
inline constexpr int kNameTaken = -8;       // a file of that name exists in the folder
inline constexpr int kNotFound = -9;        // file not found
inline constexpr int kShared = -22;         // a shared file cannot be renamed or moved
inline constexpr int kBadParameters = 2;
inline constexpr int kTooMany = 3;           // too many files in one request
inline constexpr int kPartlyDone = 12;       // a batch did not fully succeed
inline constexpr int kTaskRunning = 111;     // another task of the account is still running
inline constexpr int kPageExpired = 112;     // the page token expired
inline constexpr int kVerification = 132;    // security verification needed
inline constexpr int kTooFrequent = 31034;   // too frequent
inline constexpr int kTooManyFiles = 31075;  // too many files in one request

}  // namespace netdisk::service_errno
