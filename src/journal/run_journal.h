#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "journal/run_record.h"
#include "listing/listing.h"

namespace netdisk {

/// Writes a run's journal: one JSON Lines file per run, mode 0600 in a 0700 folder. The header
/// and every row of the plan first; a line before each request (its rows) and one after each
/// row's outcome; a closing line. Lines before a request are synced to disk before it goes out.
class RunJournal {
 public:
  ~RunJournal();
  RunJournal(const RunJournal&) = delete;
  RunJournal& operator=(const RunJournal&) = delete;

  /// A new run in `folder` (made if missing), recording the header and the listing's rows
  /// with their plan. Null when the file cannot be made.
  static std::unique_ptr<RunJournal> begin(const std::string& folder, RunHeader header,
                                           const Listing& listing);
  /// Appends to a recorded run; `rows[i]` is the recorded row of listing row i.
  static std::unique_ptr<RunJournal> resume(const RecordedRun& run, std::vector<std::size_t> rows);

  /// The rows of listing `rows` go out in the next request.
  void sending(const std::vector<std::size_t>& rows);
  /// Listing row `row` has its outcome.
  void decided(std::size_t row, const ListedFile& file);
  /// The recorded row `row` has its outcome (a row settled before a resume sends anything).
  void decidedRecorded(std::size_t row, const ListedFile& file);
  /// The run ended (`how`: finished, stopped, login-expired, verification, interrupted).
  void end(const std::string& how);

  const std::string& file() const { return m_file; }
  const std::string& id() const { return m_id; }
  /// A write failed (a full disk): the record is incomplete.
  bool failed() const { return m_failed; }

 private:
  RunJournal(int fd, std::string file, std::string id, std::vector<std::size_t> rows);
  void write(const std::string& line);
  void sync();
  std::size_t recordedRow(std::size_t row) const;

  int m_fd;
  std::string m_file;
  std::string m_id;
  std::vector<std::size_t> m_rows;  // listing row -> recorded row; empty: the same
  bool m_failed = false;
};

/// The journal folder: $XDG_STATE_HOME/netdisk-batch/runs, else ~/.local/state/netdisk-batch/runs.
std::string defaultJournalFolder();

}  // namespace netdisk
