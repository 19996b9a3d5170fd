/*
 * Writes a run's record as JSON Lines. begin makes a fresh file under a unique time-based id: it
 * writes the header and one line per planned row under a .part name, syncs it, then commits it
 * under its final name. resume and giveUp reopen an existing record and append a marker line.
 * After that, sending, madeFolder, task, decided and end append event lines through the
 * RecordDisk. The first write or sync failure is kept in m_error, and every later write and sync
 * is skipped, so the record ends where the failure happened.
 */
#include "journal/run_journal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <tuple>

#include "listing/words.h"
#include "plan/rule_file.h"
#include "plan/rule_words.h"
#include "platform/platform.h"
#include "text/codepage.h"
#include "web/json_text.h"

namespace netdisk {
namespace {

// GBK texts go into the JSON as UTF-8 strings; word is for the fixed words the enums give.
std::string text(const Text& gbk) { return jsonString(codepage::gbkToUtf8(gbk)); }
std::string word(std::string_view w) { return jsonString(w); }

// Must be called right after the failing call, before anything else can change errno.
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// "20261212-222500-123456-a1b2" (to the microsecond: ids sort by start) and
// "2026-12-12T22:25:00Z" for now.
std::pair<std::string, std::string> idAndTime() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // The sub-second part, 0 to 999999, printed as six digits. The four hex digits from
  // random_device keep apart ids drawn in the same microsecond.
  const auto micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
  const std::tm utc = platform::utcTime(seconds);
  // id needs 27 characters: a 15-character stamp, six digits, four hex digits and two dashes.
  // started needs 20 characters plus the terminator, so both buffers have room to spare.
  char id[48], started[32];
  std::strftime(started, sizeof started, "%Y-%m-%dT%H:%M:%SZ", &utc);
  char stamp[24];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  std::snprintf(id, sizeof id, "%s-%06d-%04x", stamp, static_cast<int>(micros),
                static_cast<unsigned>(std::random_device{}() & 0xFFFF));
  return {id, started};
}

// A filter as JSON: {"only":"all|files|folders","extensions":[...]}.
std::string filterJson(const Filter& filter) {
  // Extensions are written in their order, comma-separated; an empty list gives [].
  std::string json = "{\"only\":" + word(wordOf(filter.only)) + ",\"extensions\":[";
  for (std::size_t i = 0; i < filter.extensions.size(); ++i)
    json += (i > 0 ? "," : "") + text(filter.extensions[i]);
  return json + "]}";
}

std::string headerLine(const RunHeader& h, std::size_t rows) {
  // Naming operations keep their filter in the rename settings and the others in the remove
  // settings; only the one in use is recorded.
  const Filter& filter = givesNames(h.operation) ? h.rename.filter : h.remove.filter;
  // dest appears only for operations that place rows. rows gives the listing size, against which
  // the row lines can be counted.
  return "{\"type\":\"run\",\"version\":3,\"id\":" + jsonString(h.id) +
         ",\"started\":" + jsonString(h.started) + ",\"account\":" + text(h.account) +
         ",\"host\":" + jsonString(h.host) + ",\"operation\":" + word(wordOf(h.operation)) +
         ",\"kind\":" + word(wordOf(h.kind)) + ",\"keyword\":" + text(h.keyword) +
         ",\"source\":" + jsonString(h.source) + ",\"rules\":" + rulesJson(h.rename.rules) +
         ",\"filter\":" + filterJson(filter) + ",\"sort\":" + word(wordOf(h.rename.order)) +
         ",\"desc\":" + (h.rename.descending ? "true" : "false") +
         ",\"perTask\":" + std::to_string(h.rename.perTask) +
         ",\"onClash\":" + word(wordOf(h.rename.onClash)) +
         (placesRows(h.operation) ? ",\"dest\":" + text(h.dest) : std::string()) +
         ",\"includeFolders\":" + (h.remove.includeFolders ? "true" : "false") +
         ",\"rows\":" + std::to_string(rows) + "}";
}

// index must be below both the listing size and the plan's row count; later lines refer to this
// same number.
std::string rowLine(std::size_t index, const Batch& batch) {
  const ListedFile& row = batch.listing.row(index);
  const PlannedRow& planned = batch.plan.rows[index];
  // A path GBK could not hold is recorded as the service sent it.
  const std::string path = row.sentPath.empty() ? codepage::gbkToUtf8(row.path) : row.sentPath;
  const std::string name =
      row.sentPath.empty() ? codepage::gbkToUtf8(row.name) : path.substr(path.rfind('/') + 1);
  // first and carried appear only when the plan set firstStep or carrier (not kNoRow), and dest
  // only when the plan gives one.
  return "{\"type\":\"row\",\"row\":" + std::to_string(index) + ",\"name\":" + jsonString(name) +
         ",\"path\":" + jsonString(path) + ",\"newName\":" + text(planned.newName) +
         ",\"dir\":" + (row.isDir ? "true" : "false") + ",\"fsId\":" + std::to_string(row.fsId) +
         ",\"check\":" + word(wordOf(planned.check)) +
         (planned.dest.empty() ? std::string() : ",\"dest\":" + text(planned.dest)) +
         (planned.firstStep != kNoRow ? ",\"first\":" + std::to_string(planned.firstStep)
                                      : std::string()) +
         (planned.carrier != kNoRow ? ",\"carried\":true" : "") + "}";
}

}  // namespace

// Empty without a state home; begin then refuses, giving noJournalFolderReason.
std::string defaultJournalFolder() {
  const std::string home = platform::stateHome();
  return home.empty() ? std::string() : home + "/netdisk-batch/runs";
}

std::string noJournalFolderReason() { return platform::noStateHomeReason(); }

RunJournal::RunJournal(RecordDisk& disk, int fd, std::string file, std::string id,
                       std::vector<std::size_t> rows)
    : m_disk(disk),
      m_fd(fd),
      m_file(std::move(file)),
      m_id(std::move(id)),
      m_rows(std::move(rows)) {}

// A journal owns its descriptor and closes it here, once.
RunJournal::~RunJournal() {
  if (m_fd >= 0) platform::closeFile(m_fd);
}

std::unique_ptr<RunJournal> RunJournal::begin(const std::string& folder, RunHeader header,
                                              const Batch& batch, std::string& why,
                                              RecordDisk& disk) {
  if (folder.empty()) {
    why = noJournalFolderReason();
    return nullptr;
  }
  // The folder is made before any file is opened in it.
  if (!platform::makeOwnerFolder(folder, why)) return nullptr;
  // The header and the plan are written whole under a temporary name, synced, and only then
  // put into place: a run is never found with part of its plan.
  std::string file, part;
  int fd = -1;
  // Up to five ids are tried. createNew fails with EEXIST when that name exists, and the next
  // attempt draws a new time and random part. Any other error ends the loop at once.
  for (int attempt = 0; attempt < 5 && fd < 0; ++attempt) {
    std::tie(header.id, header.started) = idAndTime();
    file = folder + "/" + header.id + ".jsonl";
    part = file + ".part";
    fd = platform::openAppend(part, /*createNew=*/true);
    if (fd < 0 && errno != EEXIST) break;
  }
  // part names the last attempt, so the reason names the file that failed.
  if (fd < 0) {
    why = systemError(part);
    return nullptr;
  }
  // The whole plan is built in memory first and handed to write as one string.
  std::string lines = headerLine(header, batch.listing.size()) + "\n";
  for (std::size_t i = 0; i < batch.listing.size(); ++i) lines += rowLine(i, batch) + "\n";
  bool written = false;
  {
    // A journal over the .part file reuses write and sync and the way they keep errors. Its empty
    // row map makes batch rows and recorded rows the same.
    RunJournal draft(disk, fd, part, header.id, {});
    draft.write(lines);
    draft.sync();
    written = !draft.failed();
    if (!written) why = draft.error();
  }  // closed before it goes: an open file cannot be removed everywhere
  // The draft's destructor has closed fd by now, so the part file can be removed.
  if (!written) {
    platform::removeFile(part);
    return nullptr;
  }
  // On failure the part is removed, so no record is left under either name.
  if (!platform::commitFile(part, file)) {
    why = systemError(file);
    platform::removeFile(part);
    return nullptr;
  }
  // The committed file is opened again for appending; the draft's descriptor is already closed.
  fd = platform::openAppend(file, /*createNew=*/false);
  if (fd < 0) {
    why = systemError(file);
    return nullptr;
  }
  return std::unique_ptr<RunJournal>(new RunJournal(disk, fd, file, header.id, {}));
}

std::unique_ptr<RunJournal> RunJournal::reopen(const RecordedRun& run,
                                               std::vector<std::size_t> rows,
                                               const std::string& type, std::string& why,
                                               RecordDisk& disk) {
  // Opened without createNew: the record must already exist.
  const int fd = platform::openAppend(run.file, /*createNew=*/false);
  if (fd < 0) {
    why = systemError(run.file);
    return nullptr;
  }
  std::unique_ptr<RunJournal> journal(
      new RunJournal(disk, fd, run.file, run.header.id, std::move(rows)));
  // A line cut off by a crash is ended, so that the next line stands on its own; the line that
  // follows says why the record was opened again, and that a line cut just before it was a
  // write interrupted.
  journal->write("\n{\"type\":" + jsonString(type) + ",\"at\":" + jsonString(idAndTime().second) +
                 "}\n");
  // The marker is synced before the journal is returned, so it is on disk before the caller goes
  // on.
  journal->sync();
  // On failure null is returned, and dropping the journal closes the file.
  if (journal->failed()) {
    why = journal->error();
    return nullptr;
  }
  return journal;
}

std::unique_ptr<RunJournal> RunJournal::resume(const RecordedRun& run,
                                               std::vector<std::size_t> rows, std::string& why,
                                               RecordDisk& disk) {
  return reopen(run, std::move(rows), "resume", why, disk);
}

bool RunJournal::giveUp(const RecordedRun& run, std::string& why) {
  // Uses the system disk and drops the journal at once: only the given-up line is written.
  return reopen(run, {}, "given-up", why, systemDisk()) != nullptr;
}

std::size_t RunJournal::recordedRow(std::size_t row) const {
  // With no map, or past its end, a batch row is its own recorded row. For example, with m_rows
  // {4, 7}, batch row 1 is recorded row 7 and batch row 2 stays 2.
  return m_rows.empty() || row >= m_rows.size() ? row : m_rows[row];
}

// Synced before returning, so the rows to be sent are on disk before the request goes out.
void RunJournal::sending(const std::vector<std::size_t>& rows) {
  std::string line = "{\"type\":\"send\",\"rows\":[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) line += ',';
    line += std::to_string(recordedRow(rows[i]));
  }
  write(line + "]}\n");
  sync();
}

void RunJournal::madeFolder(const Text& path) {
  write("{\"type\":\"folder\",\"path\":" + text(path) + "}\n");
  sync();
}

void RunJournal::task(std::uint64_t taskId) {
  write("{\"type\":\"task\",\"taskid\":" + std::to_string(taskId) + "}\n");
  sync();
}

void RunJournal::decided(std::size_t row, const RowOutcome& outcome) {
  decidedRecorded(recordedRow(row), outcome);
}

// This call does not sync; a later synced line of the same file brings these lines to disk too.
void RunJournal::decidedRecorded(std::size_t row, const RowOutcome& outcome) {
  write("{\"type\":\"done\",\"row\":" + std::to_string(row) +
        ",\"status\":" + word(wordOf(outcome.status)) + ",\"errno\":" +
        (outcome.errorNumber ? std::to_string(*outcome.errorNumber) : std::string("null")) +
        ",\"note\":" + word(wordOf(outcome.note)) + "}\n");
}

void RunJournal::end(RunEnd how) {
  write("{\"type\":\"end\",\"end\":" + word(wordOf(how)) +
        ",\"ended\":" + jsonString(idAndTime().second) + "}\n");
  sync();
}

// Loops because the disk may take only part of the data. A return of 0 is a failure with its own
// message, so the loop cannot spin. Once failed, nothing more is written.
void RunJournal::write(const std::string& line) {
  for (std::size_t done = 0; done < line.size() && !failed();) {
    const long long written = m_disk.write(m_fd, line.data() + done, line.size() - done);
    if (written <= 0) {
      m_error = written < 0 ? systemError(m_file) : m_file + ": nothing written";
      return;
    }
    done += static_cast<std::size_t>(written);
  }
}

void RunJournal::sync() {
  // Skipped after a failed write, so error keeps the first cause.
  if (!failed() && !m_disk.sync(m_fd)) m_error = systemError(m_file);
}

}  // namespace netdisk
