#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

#include "listing/listing.h"
#include "ports/progress.h"
#include "run/batch.h"

namespace netdisk::cli {

/// GroupCsv: a duplicate sweep's rows as CSV (group, path, name, size, mtime, md5, check, status).
enum class RowFormat { Tabs, Json, Csv, GroupCsv };

/// Writes rows as lines, each flushed at once. Tab-separated: name (the new name of a rename),
/// path, status, reason (and a duplicate sweep's group), with a tab, CR or LF inside a field
/// written as \t, \r, \n. JSON: one object a line (a duplicate sweep's with its `group`). A failed
/// write (a full disk, a closed pipe) asks the command to stop.
class RowOutput {
 public:
  RowOutput(std::ostream& out, RowFormat format) : m_out(out), m_format(format) {}

  /// CSV begins with its byte order mark and header line.
  void setFormat(RowFormat format);
  /// Writes a row of a search.
  void writeListed(std::size_t index, const ListedFile& row);
  /// Writes a row of a batch, as its plan and run have it now.
  void writeBatch(std::size_t index, const Batch& batch);
  bool failed() const { return m_failed; }

 private:
  void line(const std::string& text);

  std::ostream& m_out;
  RowFormat m_format;
  bool m_failed = false;
};

/// The command line's view of a running command: prints the search's rows as they are listed
/// (when asked to), and a batch's rows in list order, each once its outcome is final; the
/// status texts go to the error stream when they change.
class ConsoleProgress : public Progress {
 public:
  ConsoleProgress(const Listing& listing, RowOutput& output, std::ostream& err)
      : m_listing(listing), m_output(output), m_err(err) {}

  /// Prints every row not printed yet (the end of a batch), whatever its outcome.
  void printRest();
  /// Search rows are printed as they are listed (not for a batch's own search).
  void setPrintListed(bool print) { m_printListed = print; }
  /// The batch shown (the last one begun), null before any.
  const Batch* batch() const { return m_batch.get(); }

  void listingCleared() override;
  void rowsAdded(std::size_t first, std::size_t count) override;
  void batchStarted(std::shared_ptr<const Batch> batch) override;
  void rowsChanged(std::size_t first, std::size_t last) override;
  void counts(const RunCounts&) override {}
  void status(const Text& text) override;
  void sessionChanged() override {}

 private:
  const Listing& m_listing;
  RowOutput& m_output;
  std::ostream& m_err;
  std::shared_ptr<const Batch> m_batch;
  bool m_printListed = false;
  std::size_t m_printed = 0;
  Text m_lastStatus;
};

}  // namespace netdisk::cli
