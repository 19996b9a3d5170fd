/*
 * Turns the command line into an Options value and holds the help text. parseOptions walks the
 * arguments once, storing each switch and value into Options, and stops at the first bad argument
 * with a message in ParsedOptions::error. Numbers go through parseNumber and parseRate, and both
 * need the whole text to be used. An option given twice keeps its last value, except --shared and
 * --account, which collect every value.
 */
#include "options.h"

#include <charconv>

namespace netdisk::sim {
namespace {

template <typename T>
bool parseNumber(const std::string& text, T& out) {
  // from_chars takes no leading spaces or '+', and empty text fails. The end test rejects trailing
  // text, so "12x" fails where "12" passes. When T is unsigned, a '-' is refused.
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool parseRate(const std::string& text, double& out) {
  try {
    size_t used = 0;
    // stod throws on text with no number or one out of range, and the throw is caught below.
    // Leading spaces pass, but trailing text fails the used test. NaN fails both bounds, so "nan"
    // is refused, while "1e-1" gives 0.1.
    out = std::stod(text, &used);
    return used == text.size() && out >= 0 && out <= 1;
  } catch (...) {
    return false;
  }
}

}  // namespace

std::string usageText() {
  return R"(Usage: netdisk-sim [options]
A local simulator of the netdisk web service: login pages, search, file manager, task query.

Data (combinable; none given = an empty account):
  --demo                  built-in account of a few hundred files in nested folders
  --data FILE             JSON list of UTF-8 paths; the first is the newest; "x/" is a folder;
                          "PATH\u001fKEY": files of one KEY hold the same (equal md5, size)
  --files N               N generated files "file_000001 文档.txt", 1000 per folder
  --tree FILES:FOLDERS    a generated tree under /树: FOLDERS folders four wide
                          (d_00000/d_00001/...), FILES files "f_000001.txt" dealt round them
Server:
  --port N                port to listen on (default 8080); 0 picks a free one. The port is
                          printed alone on the first line of standard output.
  --host ADDR             address to bind (default 127.0.0.1)
  --app-id ID             app id served by the prefetch script (default 250528)
  --account USER:PASS     an extra account besides demo/demo (repeatable)
  --quiet                 no request log on standard error
  --exit-with-stdin       end when standard input closes (for test harnesses)
Tasks:
  --task-steps N          a task answers "pending" for N queries, then "running" for N queries,
                          then its end (default 1; 0 = ends at the first query). Without
                          --task-step-ms a task moves on only when it is queried.
  --task-step-ms M        each of those stages also lasts at least M ms (default 0); a task is
                          then also carried out by itself 2*M ms after submission at the
                          latest, queried or not (it ends at the next request of any kind)
  --task-never-ends       tasks stay "running" for ever
                          A stage of a task of N files lasts M*(1+(N-1)/20) ms.
  --min-interval-ms M     a rename or delete submitted less than M ms after the previous
                          accepted one is refused with errno 31034
  --max-files-per-task N  a rename or delete of more than N files (default 100) is refused
                          with errno 3
  --busy-while-running    a rename, delete or restore submitted while another task of the
                          account has not ended is refused with errno 111
  --rate-limit B:R        the account's API requests (searches, lists, submissions, task
                          queries) may come B at once, then R a second (a bucket of B refilled
                          at R a second); beyond that they are refused with errno 31034.
                          /__state counts the 31034 and 111 refusals given. The service's
                          public record: about 60:1
  --failed-after-end      a task query answers "failed" once the task's first final answer
                          has been given
  --restore-at-once       a restore from the recycle bin is carried out at once and answered
                          with its end (errno 0, or 12 with each failed item), not as a task
Refusals:
  --token-expires-after N a bdstoken serves N API requests, then they are refused with errno
                          112 until the home page is loaded again (which gives a new one)
  --verify-deletes        every delete is refused with errno 132 (security verification)
  --shared PATH           the file or folder PATH cannot be renamed: its item fails with -22
                          (repeatable)
Search:
  --fuzzy                 search also lists names that hold the key's characters in order,
                          ignoring case (beyond ASCII too), as the service does
Faults (reproducible with --seed):
  --latency-ms M          every answer waits M ms
  --fail-rate P           share (0..1) of /api and /share requests that fail
  --fail-kind K           500 | drop | garbage | truncate (default 500)
  --fail-pages            faults also hit the pages and the prefetch script
  --expire-session-after N  a login serves N requests, then counts as logged out
  --seed S                seed of the fault generator (default 1)
Test endpoints: GET /__state, GET /__requests, POST /__reset[?keep_sessions=1]
  --help                  this text
)";
}

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  // Returns a copy of parsed holding the reason, so the loop ends at the first error. help stays
  // set if it was seen earlier.
  auto fail = [&](const std::string& why) {
    parsed.error = why;
    return parsed;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Consumes the next argument by advancing i. It returns false when the option is the last
    // argument, e.g. "--host" alone.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    // Help does not stop the loop, so later options are still checked.
    if (a == "--help" || a == "-h") {
      parsed.help = true;
    } else if (a == "--demo") {
      o.demo = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--exit-with-stdin") {
      o.exitWithStdin = true;
    } else if (a == "--task-never-ends") {
      o.taskNeverEnds = true;
    } else if (a == "--fail-pages") {
      o.failPages = true;
    } else if (a == "--busy-while-running") {
      o.busyWhileRunning = true;
    } else if (a == "--verify-deletes") {
      o.verifyDeletes = true;
    } else if (a == "--failed-after-end") {
      o.failedAfterEnd = true;
    } else if (a == "--restore-at-once") {
      o.restoreAtOnce = true;
    } else if (a == "--fuzzy") {
      o.fuzzy = true;
    } else if (a == "--shared") {
      // The path must start with '/' and is kept as given, not normalized.
      if (!value(v) || v.empty() || v[0] != '/') return fail("--shared needs a path");
      o.shared.push_back(v);
    } else if (a == "--data") {
      // An empty file name is accepted here, and main then skips it.
      if (!value(o.dataFile)) return fail("--data needs a file name");
    } else if (a == "--host") {
      if (!value(o.host)) return fail("--host needs an address");
    } else if (a == "--app-id") {
      if (!value(o.appId) || o.appId.empty()) return fail("--app-id needs a value");
    } else if (a == "--account") {
      // A missing value leaves colon at npos and fails the same way as a missing colon. The split
      // is at the first ':', so "u:p:q" gives the password "p:q". An empty user is refused, but an
      // empty password is not.
      const size_t colon = value(v) ? v.find(':') : std::string::npos;
      if (colon == std::string::npos || colon == 0) return fail("--account needs USER:PASS");
      o.accounts.emplace_back(v.substr(0, colon), v.substr(colon + 1));
    } else if (a == "--rate-limit") {
      const size_t colon = value(v) ? v.find(':') : std::string::npos;
      char* end = nullptr;
      const std::string burst = colon == std::string::npos ? "" : v.substr(0, colon);
      const std::string rate = colon == std::string::npos ? "" : v.substr(colon + 1);
      // strtod runs only when there is rate text. end must reach the end of the rate, so "60:1x"
      // fails.
      const double perSecond = rate.empty() ? 0 : std::strtod(rate.c_str(), &end);
      // The rate.empty() test comes before the end test, so end is never compared while still
      // null. "60:1" gives burst 60 and rate 1.0. !(perSecond > 0) also refuses NaN, and rates
      // above a million a second are refused.
      if (burst.empty() || !parseNumber(burst, o.rateBurst) || o.rateBurst < 1 || rate.empty() ||
          end != rate.c_str() + rate.size() || !(perSecond > 0) || perSecond > 1e6)
        return fail("--rate-limit needs B:R (B requests at once, R a second; B >= 1, R > 0)");
      o.ratePerSecond = perSecond;
    } else if (a == "--fail-rate") {
      if (!value(v) || !parseRate(v, o.failRate)) return fail("--fail-rate needs a number 0..1");
    } else if (a == "--fail-kind") {
      if (!value(v)) return fail("--fail-kind needs 500|drop|garbage|truncate");
      if (v == "500") {
        o.failKind = FailKind::Status500;
      } else if (v == "drop") {
        o.failKind = FailKind::Drop;
      } else if (v == "garbage") {
        o.failKind = FailKind::Garbage;
      } else if (v == "truncate") {
        o.failKind = FailKind::Truncate;
      } else {
        // The message names the unknown value.
        return fail("--fail-kind needs 500|drop|garbage|truncate, not " + v);
      }
    } else if (a == "--tree") {
      const std::size_t colon = value(v) ? v.find(':') : std::string::npos;
      // Short-circuiting keeps the substr after the colon from running when no colon was found.
      // "100:5" gives 100 files in 5 folders, and "100:0" is refused.
      if (colon == std::string::npos || !parseNumber(v.substr(0, colon), o.treeFiles) ||
          !parseNumber(v.substr(colon + 1), o.treeFolders) || o.treeFiles < 0 || o.treeFolders < 1)
        return fail("--tree needs FILES:FOLDERS, whole numbers, at least one folder");
    } else if (a == "--seed") {
      // The seed must be whole text that fits the seed's type.
      if (!value(v) || !parseNumber(v, o.seed)) return fail("--seed needs a whole number");
    } else {
      // Each remaining option takes a whole number >= 0, and any name not listed here is unknown.
      int* target = a == "--port"                   ? &o.port
                    : a == "--files"                ? &o.files
                    : a == "--task-steps"           ? &o.taskSteps
                    : a == "--task-step-ms"         ? &o.taskStepMs
                    : a == "--latency-ms"           ? &o.latencyMs
                    : a == "--expire-session-after" ? &o.expireSessionAfter
                    : a == "--min-interval-ms"      ? &o.minIntervalMs
                    : a == "--max-files-per-task"   ? &o.maxFilesPerTask
                    : a == "--token-expires-after"  ? &o.tokenExpiresAfter
                                                    : nullptr;
      if (target == nullptr) return fail("unknown option " + a);
      // A negative number parses but is refused by the >= 0 test. The value is written into
      // Options before that test, but the error ends parsing anyway.
      if (!value(v) || !parseNumber(v, *target) || *target < 0) {
        return fail(a + " needs a whole number >= 0");
      }
      // Only the port has an upper bound; 0 asks for any free port.
      if (a == "--port" && *target > 65535) return fail("--port must be 0..65535");
    }
  }
  return parsed;
}

}  // namespace netdisk::sim
