#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "listing/listing.h"
#include "ports/progress.h"

namespace netdisk::cli {

enum class RowFormat { Tabs, Json };
/// What the rows are printed for: a search prints no new name.
enum class RowKind { Listing, Rename };

/// Writes rows as lines, each flushed at once. Tab-separated: name (the new name of a rename),
/// path, status, reason, with a tab, CR or LF inside a field written as \t, \r, \n. JSON: one
/// object a line. A failed write (a full disk, a closed pipe) asks the command to stop.
class RowOutput {
 public:
  RowOutput(std::ostream& out, RowFormat format) : m_out(out), m_format(format) {}

  void setFormat(RowFormat format) { m_format = format; }
  /// Writes one row; `name` and `path` as it was listed.
  void write(std::size_t index, const ListedFile& row, const Text& name, const Text& path,
             RowKind kind);
  bool failed() const { return m_failed; }

 private:
  std::ostream& m_out;
  RowFormat m_format;
  bool m_failed = false;
};

/// The command line's view of a running command: prints the listing's rows in list order,
/// each once it is decided (all of them at once for a search page), and the status texts on the
/// error stream when they change.
class ConsoleProgress : public Progress {
 public:
  ConsoleProgress(const Listing& listing, RowOutput& output, std::ostream& err)
      : m_listing(listing), m_output(output), m_err(err) {}

  /// From now on rows are printed once decided, as a batch of this kind decides them; the
  /// names and paths printed are those the rows have now.
  void beginBatch(RowKind kind);
  /// Prints every row not printed yet (the end of a dry run, or of a batch).
  void printRest();
  /// Search rows are printed as they are listed (not for a batch's own search).
  void setPrintListed(bool print) { m_printListed = print; }

  void listingCleared() override;
  void rowsAdded(std::size_t first, std::size_t count) override;
  void rowsChanged(std::size_t first, std::size_t last) override;
  void counts(const RunCounts&) override {}
  void status(const Text& text) override;
  void sessionChanged() override {}

 private:
  void print(std::size_t index);

  const Listing& m_listing;
  RowOutput& m_output;
  std::ostream& m_err;
  bool m_printListed = false;
  bool m_inBatch = false;
  RowKind m_kind = RowKind::Listing;
  std::size_t m_printed = 0;
  std::vector<Text> m_names;
  std::vector<Text> m_paths;
  Text m_lastStatus;
};

}  // namespace netdisk::cli
