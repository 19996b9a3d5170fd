#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "journal/record_disk.h"
#include "journal/run_record.h"
#include "run/batch.h"

namespace netdisk {

/// Writes a run's journal: one JSON Lines file per run, mode 0600 in a 0700 folder. The header
/// and every row of the plan first; a line before each request (its rows), one with its task's
/// id as soon as it is known, and one after each row's outcome; a closing line. Lines before a
/// request are synced to disk before it goes out. A write or sync that fails is kept: the run
/// stops before its next request.
class RunJournal {
 public:
  ~RunJournal();
  RunJournal(const RunJournal&) = delete;
  RunJournal& operator=(const RunJournal&) = delete;

  /// A new run in `folder` (made if missing), recording the header and the batch's rows with
  /// their plan, committed whole (a temporary file synced, then put into place). Null when the
  /// file cannot be made or written, or `folder` is empty; `why` then says so.
  static std::unique_ptr<RunJournal> begin(const std::string& folder, RunHeader header,
                                           const Batch& batch, std::string& why,
                                           RecordDisk& disk = systemDisk());
  /// Appends to a recorded run; `rows[i]` is the recorded row of batch row i. Null when the
  /// file cannot be opened; `why` then says so.
  static std::unique_ptr<RunJournal> resume(const RecordedRun& run, std::vector<std::size_t> rows,
                                            std::string& why, RecordDisk& disk = systemDisk());

  /// Notes in the run's record that the user declined to resume it; false with `why` when the
  /// record cannot be written.
  static bool giveUp(const RecordedRun& run, std::string& why);

  /// The rows of the batch `rows` go out in the next request.
  void sending(const std::vector<std::size_t>& rows);
  /// The run made this folder (GBK) for its rows.
  void madeFolder(const Text& path);
  /// The request just sent made this task.
  void task(std::uint64_t taskId);
  /// Batch row `row` has its outcome.
  void decided(std::size_t row, const RowOutcome& outcome);
  /// The recorded row `row` has its outcome (a row settled before a resume sends anything).
  void decidedRecorded(std::size_t row, const RowOutcome& outcome);
  /// The run ended.
  void end(RunEnd how);

  const std::string& file() const { return m_file; }
  const std::string& id() const { return m_id; }
  /// A write or sync failed (a full disk, a folder gone): the record is incomplete.
  bool failed() const { return !m_error.empty(); }
  /// Why it failed (the system's words), empty while it has not.
  const std::string& error() const { return m_error; }

 private:
  RunJournal(RecordDisk& disk, int fd, std::string file, std::string id,
             std::vector<std::size_t> rows);
  /// Appends to `run`'s record, first a line of `type` (resume, given-up) on a line of its own.
  static std::unique_ptr<RunJournal> reopen(const RecordedRun& run, std::vector<std::size_t> rows,
                                            const std::string& type, std::string& why,
                                            RecordDisk& disk);
  void write(const std::string& line);
  void sync();
  std::size_t recordedRow(std::size_t row) const;

  RecordDisk& m_disk;
  int m_fd;
  std::string m_file;
  std::string m_id;
  std::vector<std::size_t> m_rows;  // batch row -> recorded row; empty: the same
  std::string m_error;
};

/// The journal folder: $XDG_STATE_HOME/netdisk-batch/runs, else ~/.local/state/netdisk-batch/runs;
/// empty when there is no home folder (nothing can be recorded, so nothing runs).
std::string defaultJournalFolder();
/// Why there is no journal folder, for the user.
std::string noJournalFolderReason();

}  // namespace netdisk
