/*
 * Entry point of the command line. runCli parses the global options, answers --help and --version,
 * picks the subcommand, and converts its arguments from UTF-8 to GBK before any client object is
 * built. It then builds the HTTP client over a cookie store, the console pacer, prompts, login and
 * progress, and the row output around one AppState. It loads the cookie file if one is given and
 * hands a CliContext to the subcommand. Opening the session is deferred: the context carries a
 * lambda over openSession, so the service is asked for session values only when a subcommand calls
 * it, after its own checks.
 */
#include "cli/cli_app.h"

#include <optional>

#include "cli/subcommands.h"
#include "journal/run_journal.h"
#include "platform/platform.h"
#include "session/login_command.h"
#include "text/codepage.h"
#include "web/cookie_store.h"
#include "web/curl_http_client.h"

namespace netdisk::cli {
namespace {

// The prefix of every message this file writes to the error stream.
constexpr std::string_view kName = "netdisk-batch-cli: ";

// Printed when a command needs a session but no --cookies was given; it names the web host in use,
// so the curl example targets the same host.
void explainSession(std::ostream& err, const std::string& webHost) {
  err << kName << "this command needs a session: pass --cookies FILE, a Netscape cookie file of a "
      << "login at " << webHost << " (export it from a browser after logging in; against "
      << "netdisk-sim: curl -c FILE -d username=demo -d password=demo " << webHost << "/login)\n";
}

/// The arguments in GBK; none when one holds a character GBK cannot.
std::optional<std::vector<Text>> argumentsInGbk(const std::vector<std::string>& args,
                                                std::ostream& err) {
  std::vector<Text> converted;
  for (const std::string& arg : args) {
    bool lossless = true;
    // utf8ToGbk reports through lossless whether every character survived; the first argument that
    // loses one stops the whole conversion, because the service's names are kept in GBK.
    converted.push_back(codepage::utf8ToGbk(arg, &lossless));
    if (!lossless) {
      err << kName << "the argument '" << arg << "' holds characters that GBK (code page 936) "
          << "cannot represent (or is not valid UTF-8); the service's names are kept in GBK\n";
      return std::nullopt;
    }
  }
  return converted;
}

// The short bootstrap of a command that needs a session; kExitOk, or the exit code to end with.
int openSession(const CliOptions& options, CommandContext& command, std::ostream& err) {
  if (options.cookiesFile.empty()) {
    explainSession(err, options.hosts.web);
    return kExitUsage;
  }
  // The short form of the bootstrap fills command.state.sessionValues, which the two checks below
  // read.
  bootstrapSession(command, BootstrapForm::Short);
  const AppState& state = command.state;
  // The token is checked before the app id, so a login that did not work is reported before any
  // problem with the static host.
  if (state.sessionValues.bdstoken.empty()) {
    err << kName << "the service gave no session token at " << homePageUrl(options.hosts)
        << ": the cookies are not (or no longer) a valid login, or the request failed\n";
    return kExitFailed;
  }
  // The app id comes from the prefetch script on the static host, so its absence points at that
  // host rather than at the cookies.
  if (state.sessionValues.appId.empty()) {
    err << kName << "the service gave no app id at " << prefetchScriptUrl(options.hosts)
        << ": the static host did not answer with the prefetch script, or the request failed\n";
    return kExitFailed;
  }
  return kExitOk;
}

// Warns when others may read the cookie file: it holds the login.
void warnIfShared(const std::string& file, std::ostream& err) {
  // This is only a warning: the command goes on with the file as it is.
  if (platform::readableByOthers(file)) {
    err << kName << "warning: the cookie file '" << file << "' holds the login and others may "
        << "read it (chmod 600 '" << file << "')\n";
  }
}

}  // namespace

std::string helpText() {
  std::string text =
      "Usage: netdisk-batch-cli [OPTIONS] COMMAND [ARGS]\n"
      "\n"
      "Works on the files of a Baidu Netdisk account through the service's web interface.\n"
      "\n"
      "Options:\n"
      "  --web-host URL     web origin of the service (default https://pan.baidu.com)\n"
      "  --static-host URL  static-content origin (default https://nd-static.bdstatic.com;\n"
      "                     the --web-host value when only that one is given)\n"
      "  --cookies FILE     Netscape cookie file holding the login (lines of HttpOnly cookies\n"
      "                     begin with #HttpOnly_); this is how the command line logs in\n"
      "  --pace service|careful  service (the default): requests as fast as the service allows\n"
      "                     them (about 60 at once, then 1 a second), task queries around a\n"
      "                     task's expected end; careful: fixed pauses, 5 s between search\n"
      "                     pages and 1-3 s between tasks\n"
      "  --pace-scale F     scales every pause, 0 <= F <= 1 (default 1); below 1 only when\n"
      "                     both hosts are loopback addresses (127.x.x.x, localhost, [::1])\n"
      "  --help             this text\n"
      "  --version          the version\n"
      "\n"
      "Commands:\n";
  // The Commands section is built from subcommandTable, so a subcommand added there appears in
  // --help; an empty usage adds nothing after the name.
  for (const Subcommand& subcommand : subcommandTable()) {
    std::string head = "  " + std::string(subcommand.name);
    if (!subcommand.usage.empty()) head += " " + std::string(subcommand.usage);
    // Each command takes two lines, for example "  move KEYWORD --dest DEST ..." followed by its
    // summary indented six spaces.
    text += head + "\n      " + std::string(subcommand.summary) + "\n";
  }
  text +=
      "\n"
      "Session: log in with a browser and export its cookies for the web host as a Netscape\n"
      "cookie file, or, against netdisk-sim: curl -c FILE -d username=demo -d password=demo\n"
      "URL/login. Every command checks its arguments, then fetches the session values and\n"
      "stops with exit code 1 when the service gives no token or no app id.\n"
      "\n"
      "Arguments are read as UTF-8 and must be representable in GBK (code page 936).\n"
      "\n"
      "Batch options (replace, affix, insert, rename, delete):\n"
      "  --pages N          pages of 100 files to list first (0, the default: every page)\n"
      "  --dry-run          prints the plan (each row's new name and check) and sends nothing\n"
      "  --paths-from FILE  only the listed rows whose paths are lines of FILE (UTF-8)\n"
      "  --per-task N       renames: files per file-manager task, 1 to 100 (default 100)\n"
      "  --only files|folders  only the listed files, or only the folders\n"
      "  --ext LIST         only files with these extensions (comma-separated, any case)\n"
      "  --in PATH          the rows are the folder PATH's tree instead of the search's; KEYWORD\n"
      "                     keeps the names that hold it (\"\" keeps every row)\n"
      "  --newer DATE, --older DATE  only rows changed at or after / before DATE\n"
      "                     (YYYY-MM-DD or YYYY-MM-DDTHH:MM, local time)\n"
      "  --min-size SIZE, --max-size SIZE  only files of at least / at most SIZE (bytes, or\n"
      "                     K, M, G: 1 024-based)\n"
      "  --json             one JSON object a line per row: row, name, path, size, mtime,\n"
      "                     ctime, localMtime, localCtime (seconds since the epoch), md5\n"
      "                     (null where the service gave none), newName, check, status,\n"
      "                     errno, reason, after (where the file is once the batch is done;\n"
      "                     null when it is gone or not known)\n"
      "Rows that are not sent are skipped with their check: unchanged, excluded, not-matching\n"
      "(the name does not hold KEYWORD), invalid-name, duplicate, exists, unsendable,\n"
      "not-selected, folder, filtered (--only, --ext, dates and sizes), invalid-dest (move,\n"
      "copy: a destination that is no usable folder, or a folder into itself), kept and unique\n"
      "(dupes: the file of a group that stays, a file in no group).\n"
      "\n"
      "Rules file (rename --rules FILE): a JSON list of rule objects, applied in order:\n"
      "  {\"rule\":\"replace\",\"find\":F,\"with\":W,\"ignoreCase\":true,\"scope\":\"name\"}\n"
      "  {\"rule\":\"regex\",\"pattern\":P,\"to\":T,\"ignoreCase\":false,\"scope\":\"stem\"}\n"
      "  {\"rule\":\"affix\",\"prefix\":P,\"suffix\":S}\n"
      "  {\"rule\":\"insert\",\"text\":I,\"before\":A,\"exclude\":X}   (or \"after\":A)\n"
      "  {\"rule\":\"case\",\"to\":\"lower|upper|title\"}\n"
      "scope is name, stem (the name without its extension) or extension. An invalid pattern\n"
      "or rule file is a usage error that names the rule and what is wrong (for a pattern,\n"
      "the character where it fails).\n"
      "\n"
      "Tokens in any text a rule puts into names (replace, affix, insert, rename):\n"
      "  ${start=S,increment=I,padding=P,reset=folder}  a counter (each part optional;\n"
      "                     reset=folder starts it again in each folder)\n"
      "  ${date:FIELD:FORMAT}  the row's time: FIELD mtime, ctime, localMtime or localCtime;\n"
      "                     FORMAT of %Y %m %d %H %M %S (%% is a %), local time; ${date} is\n"
      "                     ${date:mtime:%Y-%m-%d}. A row whose time the service did not\n"
      "                     give is skipped invalid-name\n"
      "  ${parent}          the name of the row's folder\n"
      "  ${ext}             its extension in lower case, without the dot (无扩展名: none)\n"
      "In a --regex template a named group wins over ${parent} or ${ext}.\n"
      "  --sort name|natural|mtime|size|path [--desc]  the order the counter numbers the\n"
      "                     rows in (natural: runs of digits as numbers, 2 before 10; ties by\n"
      "                     path); without it, list order\n"
      "  --on-clash skip|number  a name the target folder holds, or another row gets: skip\n"
      "                     the row (exists, duplicate; the default), or give it the first\n"
      "                     free \"stem (1).ext\", \"stem (2).ext\", ... (ASCII case ignored)\n"
      "\n"
      "Presets: named chains of rules with their --only/--ext, in\n"
      "$XDG_CONFIG_HOME/netdisk-batch/presets.json (%APPDATA%\\netdisk-batch on Windows), the\n"
      "方案 of the window and the page: presets list | show NAME | save NAME --rules FILE\n"
      "[--only ...] [--ext ...] | delete NAME; rename KEYWORD --preset NAME uses one (--only\n"
      "and --ext given on the command line win).\n"
      "\n"
      "Output: one row a line, flushed at once: name (for a rename the new name; for a move\n"
      "or a copy the new path), path,\n"
      "status and reason, tab-separated (a tab, CR or LF inside a field is written \\t, \\r,\n"
      "\\n). Notes and the counts go to standard error.\n"
      "\n"
      "Ctrl-C, SIGTERM or SIGHUP stops the running command after the current request (a\n"
      "search between pages, a batch once the task already sent has ended, which it waits\n"
      "for; a batch not yet begun sends nothing); a second one also gives up the running\n"
      "request or task, whose outcome then stays unknown; a third Ctrl-C ends the program. A\n"
      "failed write of the output (a full disk, a closed pipe) stops the command too. Closed\n"
      "standard streams are opened on the null device.\n"
      "\n"
      "Journal: every batch run is recorded in $XDG_STATE_HOME/netdisk-batch/runs (by default\n"
      "~/.local/state/netdisk-batch/runs), one JSON Lines file per run, before each request\n"
      "and after each outcome; history, undo, retry, resume and export read it. Its header\n"
      "and plan are written whole before anything is sent; a last line a crash cut short is\n"
      "a write interrupted, not damage. A run whose record cannot be written (no home folder\n"
      "either) does not start, or stops before its next request. A run belongs to the\n"
      "account and the service host it was made with: undo, retry and resume refuse\n"
      "another's, and a record that names no account. Deleting always needs --yes: delete,\n"
      "the undo of a restore, the retry and resume of a delete.\n"
      "\n"
      "Exit codes: 0 every selected row succeeded or was skipped by a check; 1 a row failed or\n"
      "is unknown, the service refused, a search page kept failing, or the command was\n"
      "stopped; 2 usage error (also: no --cookies given); 3 the login expired; 4 the service\n"
      "asks for a security verification; 5 the run's record could not be written (nothing\n"
      "was sent, or the run stopped before its next request). undo, retry and resume exit 2\n"
      "when they refuse (another account's run, a run already undone, a delete without\n"
      "--yes), 1 when rows are missing from the run's record; resume without RUN exits 0\n"
      "when no run was interrupted.\n";
  return text;
}

int runCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
  CliOptions options;
  // parseOptions returns an error text, which is empty on success.
  if (std::string error = parseOptions(argv, options); !error.empty()) {
    err << kName << error << "\nTry 'netdisk-batch-cli --help'.\n";
    return kExitUsage;
  }
  // --help is checked before --version and before the command, so it answers with neither a cookie
  // file nor a request.
  if (options.help) {
    out << helpText();
    return kExitOk;
  }
  if (options.version) {
    out << "netdisk-batch-cli " NETDISK_VERSION "\n";
    return kExitOk;
  }
  // With no command, the help text goes to the error stream with a usage exit, unlike --help,
  // which goes to standard output and exits 0.
  if (options.command.empty()) {
    err << kName << "no command given\n" << helpText();
    return kExitUsage;
  }
  const Subcommand* subcommand = findSubcommand(options.command);
  if (!subcommand) {
    err << kName << "unknown command '" << options.command
        << "'\nTry 'netdisk-batch-cli --help'.\n";
    return kExitUsage;
  }
  // The conversion comes before any client is built, so an argument that GBK cannot hold ends the
  // run with a usage code before cookies are loaded or anything is sent.
  std::optional<std::vector<Text>> args = argumentsInGbk(options.args, err);
  if (!args) return kExitUsage;

  CookieStore cookies;
  // The cookie store is handed to the client here, before the cookie file is loaded into it below.
  CurlHttpClient http(cookies, options.hosts);
  // The client is given the pacer's static abortAsked check, so a request in flight can be given
  // up when a stop is asked.
  http.setAbortCheck(&ConsolePacer::abortAsked);
  ConsolePacer pacer(options.paceScale);
  ConsolePrompts prompts(err);
  ConsoleLogin login(err, options.hosts.web);
  AppState state;
  state.paceMode = options.pace;
  RowOutput output(out, RowFormat::Tabs);
  // Progress reads rows from state.listing and writes through output, so the listing a subcommand
  // fills is what progress prints.
  ConsoleProgress progress(state.listing, output, err);
  // Each object above lives until runCli returns, which is after the subcommand has run.
  CommandContext command{state, pacer, prompts, login, progress, http, options.hosts};

  if (!options.cookiesFile.empty()) {
    // A negative count means the file could not be read and ends with a usage code; 0 only warns,
    // since the session check that follows would fail anyway.
    const int read = cookies.loadNetscapeFile(options.cookiesFile);
    if (read < 0) {
      err << kName << "cannot read the cookie file '" << options.cookiesFile << "'\n";
      return kExitUsage;
    }
    // The sharing check runs only after a successful read.
    warnIfShared(options.cookiesFile, err);
    if (read == 0)
      err << kName << "the cookie file '" << options.cookiesFile << "' holds no cookie\n";
  }
  // The lambda captures by reference; openSession runs only when the subcommand calls
  // cli.openSession(), as prepare does once its checks pass.
  auto session = [&] { return openSession(options, command, err); };
  CliContext cli{
      options, command, prompts, progress, output, std::move(*args), defaultJournalFolder(),
      out,     err,     session};
  // The subcommand's return value is the exit code of the whole program.
  return subcommand->run(cli);
}

}  // namespace netdisk::cli
