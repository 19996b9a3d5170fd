/*
 * Serves the browser page. Each request method reads a JSON body, checks it, and either answers at
 * once or hands a command to start, which runs one command at a time on the worker thread, with
 * m_busy set until afterCommand clears it. A second thread, planPreviews, plans full rename
 * previews in the background while preview answers at once with only the rows in view. Events
 * posted to m_events carry session, status, busy and preview news, and state rebuilds the page's
 * picture from the latest of each. close wakes every wait so the destructor can join both threads.
 */
#include "page/page_app.h"

#include <fstream>
#include <sstream>

#include "batch/batch_commands.h"
#include "batch/replays.h"
#include "batch/run_actions.h"
#include "batch/run_texts.h"
#include "journal/run_export.h"
#include "journal/run_journal.h"
#include "journal/run_reader.h"
#include "listing/row_texts.h"
#include "plan/presets.h"
#include "platform/platform.h"
#include "search/search_command.h"
#include "session/login_command.h"
#include "text/codepage.h"
#include "web/cookie_text.h"

namespace netdisk::page {
namespace {

// Texts inside the program are GBK, while the JSON sent to the page is UTF-8.
std::string utf8(const Text& gbk) { return codepage::gbkToUtf8(gbk); }

// A file that is missing or unreadable gives an empty text, which the constructor treats as no
// saved login.
std::string fileText(const std::string& path) {
  std::ifstream file(platform::fsPath(path), std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

const char* previewTitle(Function function) {
  switch (function) {
    case Function::Replace:
      return "预览：替换";
    case Function::Affix:
      return "预览：添加";
    case Function::Insert:
      return "预览：插入";
    case Function::Rules:
      return "预览：规则";
    case Function::Delete:
      return "预览：删除";
    case Function::Move:
    case Function::Copy:
      return "预览：移动或复制";
    case Function::Dupes:
      return "预览：查重";
  }
  return "";
}

// The move or copy the page asked for.
PlaceRequest placeOf(const BatchAsked& asked) {
  PlaceRequest request;
  // Anything but Copy is planned as a move, and only move or copy requests come here.
  request.operation = asked.function == Function::Copy ? Operation::Copy : Operation::Move;
  request.naming = asked.rename;
  request.dest = asked.dest;
  return request;
}

}  // namespace

PageApp::PageApp(PageOptions options)
    : m_options(std::move(options)),
      m_http(m_cookies, m_options.hosts),
      m_pacer(m_options.paceScale),
      m_prompts(m_events, m_pacer),
      m_login(m_events, m_pacer),
      m_progress(m_events, m_view, m_state),
      m_context{m_state, m_pacer, m_prompts, m_login, m_progress, m_http, m_options.hosts} {
  m_state.paceMode = m_options.pace;
  // An abort asked of the pacer also cuts off the HTTP request under way.
  m_http.setAbortCheck([this] { return m_pacer.abortRequested(); });
  // A new login replaces the whole cookie jar with the cookies it brought.
  m_login.setApply([this](const std::vector<SetCookieExport>& cookies) {
    m_cookies.clear();
    for (const SetCookieExport& cookie : cookies) m_cookies.addSetCookie(cookie.url, cookie.value);
  });
  // The page has a session picture before any command runs.
  m_events.post("session", sessionJson(m_state));
  // The planner starts before the saved login's command, so it lives as long as the app and the
  // destructor always has it to join.
  m_planner = std::thread([this] { planPreviews(); });
  // A login the user asked to remember is used at once.
  if (m_options.loginFile.empty()) return;
  const std::string saved = fileText(m_options.loginFile);
  if (saved.empty()) return;
  CookieText read = readCookieText(saved, m_options.hosts.web);
  // A file that parses to no cookies is ignored without a message, and the user logs in again.
  if (read.cookies.empty()) return;
  // A login loaded from the file is saved again after each command while the session stays active.
  m_remember = true;
  m_login.give(std::move(read.cookies));
  start("login", [this] { loginCommand(m_context); });
}

// close wakes every wait first, so neither thread can block these joins.
PageApp::~PageApp() {
  close();
  if (m_worker.joinable()) m_worker.join();
  if (m_planner.joinable()) m_planner.join();
}

// Waits, polling every 50 ms, until the running command has ended. The first stop asks the command
// to stop between requests. If abortAsked turns true, a second stop, given only once, also
// abandons the request under way.
void PageApp::finish(const std::function<bool()>& abortAsked) {
  if (!m_busy) return;
  stop();
  for (bool aborted = false; m_busy;) {
    if (!aborted && abortAsked && abortAsked()) {
      stop();  // the second stop gives up the request under way
      aborted = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void PageApp::close() {
  {
    // m_closing is set under the preview mutex so the planner cannot miss it between its check and
    // its wait.
    std::lock_guard lock(m_previewMutex);
    m_closing = true;
  }
  m_previewAsked.notify_all();
  // Each of these may hold the worker in a wait. Waking them lets the command end so it can be
  // joined.
  m_pacer.close();
  m_http.abortAll();
  m_prompts.wake();
  m_login.wake();
}

// Runs job on the worker thread. While another command is busy it starts nothing and returns
// false. m_busy is tested and set under m_mutex, so two requests cannot both start.
bool PageApp::start(const char* name, std::function<void()> job) {
  std::lock_guard lock(m_mutex);
  if (m_busy) return false;
  if (m_worker.joinable()) m_worker.join();  // it has ended: it cleared m_busy last
  m_busy = true;
  m_command = name;
  // A stop left over from the last command must not end this one.
  m_pacer.clearStop();
  m_events.post("busy", nlohmann::json{{"command", name}}.dump());
  // afterCommand runs on the worker itself, after the job, so m_busy stays set through the work
  // after the command and the next start can join this thread.
  m_worker = std::thread([this, job = std::move(job)] {
    m_progress.commandStarted();
    job();
    afterCommand();
  });
  return true;
}

void PageApp::afterCommand() {
  // The listing the command left becomes the view's search rows.
  m_view.setSearch(m_state.listing);
  if (m_state.session == Session::Active && m_remember) saveLogin();
  // A resume is offered once per login: std::exchange reads m_offerResume and sets it, and a new
  // login command clears it again. No offer is made after a stop or without an active session.
  const bool offer = m_state.session == Session::Active && !m_pacer.stopRequested() &&
                     !std::exchange(m_offerResume, true);
  if (offer) offerResume();
  m_events.post("session", sessionJson(m_state));
  std::lock_guard lock(m_mutex);
  // m_busy is cleared last, together with the idle event, under the same lock that state reads
  // them by.
  m_busy = false;
  m_command.clear();
  m_events.post("idle", nlohmann::json{{"batch", m_view.showingBatch()}}.dump());
}

void PageApp::offerResume() {
  // The newest interrupted run of the account logged in, with this service: never another's,
  // and not one the user declined before.
  const std::vector<RecordedRun> runs = listRuns(m_options.journalFolder);
  const RecordedRun* run = runToOffer(runs, m_state.sessionValues.userName, m_options.hosts.web);
  if (!run) return;
  const Question question{codepage::utf8ToGbk(resumeOfferText(*run)),
                          codepage::utf8ToGbk("继续上次的操作"), Answer::Yes};
  // A declined offer is recorded as given up, so it is not offered again. This is skipped when the
  // question ended because the user stopped, which is no answer.
  if (m_prompts.ask(question) != Answer::Yes) {
    std::string why;
    if (!m_pacer.stopRequested() && !RunJournal::giveUp(*run, why))
      setStatus("操作记录无法写入：" + why);
    return;
  }
  const ReplayResult result = resumeRun(m_context, *run);
  // setStatus returns void, so this shows the refusal and ends the method in one statement.
  if (result.refusal != Refusal::None) return setStatus(utf8(refusalText(result.refusal, *run)));
  // Told by the whole run's counts and rows, as a resume from 操作记录 is.
  if (result.run.batch) {
    m_progress.status(codepage::utf8ToGbk("整个操作：") + totalsText(result.wholeRun));
    if (result.whole) m_progress.batchStarted(result.whole);
  }
}

void PageApp::setStatus(const std::string& text) {
  // With replace, a status holding invalid UTF-8 does not throw: the bad bytes become U+FFFD.
  m_events.post("status", nlohmann::json{{"text", text}}.dump(
                              -1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void PageApp::saveLogin() {
  // The header line marks the Netscape cookie file layout, which the constructor reads back with
  // readCookieText.
  std::string text = "# Netscape HTTP Cookie File\n";
  for (const std::string& line : m_cookies.netscapeLines()) text += line + "\n";
  std::string why;
  if (!platform::writeOwnerFile(m_options.loginFile, text, why)) setStatus("无法保存登录：" + why);
}

nlohmann::json PageApp::state() const {
  // Busy and its event change together under m_mutex; the session and the status are read with
  // the event number itself; the question is read after it (it is set before its event).
  std::lock_guard lock(m_mutex);
  const PageEventsAt at = m_events.now();
  // An empty stored event text gives null. A text that is not JSON gives a discarded value instead
  // of throwing.
  const auto parsed = [&](const std::string& text) {
    return text.empty() ? nlohmann::json() : nlohmann::json::parse(text, nullptr, false);
  };
  const auto latest = [&](const char* type) {
    const auto found = at.latest.find(type);
    return parsed(found == at.latest.end() ? std::string() : found->second);
  };
  return {{"event", at.last},           {"session", latest("session")},
          {"busy", m_busy.load()},      {"question", parsed(m_prompts.waiting())},
          {"command", m_command},       {"waitingLogin", m_login.waiting()},
          {"status", latest("status")}, {"careful", m_state.paceMode == PaceMode::Careful}};
}

Reply PageApp::login(const nlohmann::json& body) {
  const auto text = body.find("cookies");
  if (!body.is_object() || text == body.end() || !text->is_string())
    return refused(400, "login", "请粘贴 Cookie 文件的内容或 Cookie 请求头");
  CookieText read = readCookieText(text->get_ref<const std::string&>(), m_options.hosts.web);
  if (read.cookies.empty()) return refused(400, "login", read.error);
  const auto remember = body.find("remember");
  const bool keep = remember != body.end() && remember->is_boolean() && remember->get<bool>();
  if (m_login.waiting()) {  // a command asked for a new login: it goes on with this one
    m_remember = keep;
    m_login.give(std::move(read.cookies));
    return {};
  }
  // With no command waiting for it, a login is its own command, so it needs the worker to be free.
  if (m_busy) return busyReply();
  // A login that is not to be remembered removes the saved one.
  if (!keep && !m_options.loginFile.empty()) platform::removeFile(m_options.loginFile);
  m_remember = keep;
  // A fresh login may be offered a resume again after its command.
  m_offerResume = false;
  m_login.give(std::move(read.cookies));
  if (!start("login", [this] {
        // The status says how it ended ("正在登录……" never stays).
        if (loginCommand(m_context) || m_state.session == Session::Active)
          setStatus("已登录");
        else
          setStatus("登录无效或已过期：网盘没有接受这个 Cookie，请重新登录网盘后再复制");
      }))
    return busyReply();
  return {};
}

// Refused while busy, because the command may still be using the session and the cookies.
Reply PageApp::logout() {
  if (m_busy) return busyReply();
  endSession(m_state);
  m_cookies.clear();
  if (!m_options.loginFile.empty()) platform::removeFile(m_options.loginFile);
  m_view.clearSearch();
  // The page drops its rows, and the session and status events then say it is logged out.
  m_events.post("rows", nlohmann::json{{"reset", true}}.dump());
  m_events.post("session", sessionJson(m_state));
  setStatus("已退出登录");
  return {};
}

Reply PageApp::search(const nlohmann::json& body) {
  auto read = readSearch(body);
  if (const auto* error = std::get_if<InputError>(&read))
    return refused(400, error->code, error->message);
  const SearchRequest request = std::get<SearchRequest>(read);
  // careful sets the pace for this search only, since every command sets the pace anew when it
  // starts.
  const bool careful = body.is_object() && body.value("careful", false);
  if (!start("search", [this, request, careful] {
        m_state.paceMode = careful ? PaceMode::Careful : m_options.pace;
        const SearchResult result = searchCommand(m_context, request);
        m_progress.status(searchEndText(result, m_state.listing.size()));
      }))
    return busyReply();
  return {};
}

Reply PageApp::preview(const nlohmann::json& body) {
  if (m_busy) return busyReply();
  auto read = readBatch(body);
  if (const auto* error = std::get_if<InputError>(&read))
    return refused(400, error->code, error->message);
  const BatchAsked asked = std::get<BatchAsked>(std::move(read));
  std::string title = previewTitle(asked.function);
  if (asked.function == Function::Rules)
    title += "（" + std::to_string(asked.rename.rules.size()) + " 条）";
  if (asked.function == Function::Delete) {  // quick enough to be made whole at once
    m_view.showSearch();
    const ViewSnapshot basis = m_view.snapshot();
    // The snapshot pins the listing the plan was made from, and setPlan gets that same listing, so
    // the plan and its rows belong together.
    auto plan = std::make_shared<const Plan>(planDelete(*basis.listing, asked.remove));
    const std::string summary = basis.listing->empty() ? "" : utf8(deleteSummary(*plan));
    m_view.setPlan(basis.listing, std::move(plan));
    return {200, {{"title", title}, {"summary", summary}, {"number", 0}}};
  }
  if (asked.function == Function::Dupes) {
    m_view.showSearch();
    const ViewSnapshot basis = m_view.snapshot();
    auto plan = std::make_shared<const Plan>(planDupes(*basis.listing, asked.dupes));
    const std::string summary =
        basis.listing->empty() ? "" : utf8(dupesSummary(*basis.listing, *plan));
    m_view.setPlan(basis.listing, std::move(plan));
    return {200, {{"title", title}, {"summary", summary}, {"number", 0}}};
  }
  if (asked.function == Function::Move || asked.function == Function::Copy) {
    // Made whole at once; the destination folders are listed when the run begins.
    m_view.showSearch();
    const ViewSnapshot basis = m_view.snapshot();
    PlaceRequest request = placeOf(asked);
    // Counters number the rows in the order the view shows them.
    request.naming.counterOrder = basis.order;
    auto plan = std::make_shared<const Plan>(planPlace(*basis.listing, request));
    const std::string summary = basis.listing->empty() ? ""
                                : asked.dest.empty()   ? "填写目标文件夹"
                                                       : utf8(placeSummary(*plan));
    m_view.setPlan(basis.listing, std::move(plan));
    return {200, {{"title", title}, {"summary", summary}, {"number", 0}}};
  }
  // from and count pick the rows the page has in view. count is capped at 1000, and a value that
  // is missing or not an unsigned number counts as 0.
  const auto number = [&](const char* name, std::size_t fallback) {
    return body.contains(name) && body[name].is_number_unsigned() ? body[name].get<std::size_t>()
                                                                  : fallback;
  };
  // Only those rows are planned now, so the reply comes back at once, and the whole plan follows
  // from planPreviews.
  nlohmann::json reply = m_view.quickRows(
      [&](const Listing& listing, std::vector<std::size_t> order,
          const std::vector<std::size_t>& rows) {
        RenameRequest request = asked.rename;
        request.counterOrder = std::move(order);
        return planRenameRows(listing, request, rows);
      },
      number("from", 0), std::min<std::size_t>(number("count", 0), 1000));
  std::uint64_t asking = 0;
  {
    // Each preview gets a higher number, and only the newest wanted one is kept, so quick
    // keystrokes lead to a single full plan.
    std::lock_guard lock(m_previewMutex);
    m_previewWanted = asked;
    asking = ++m_previewNumber;
  }
  m_previewAsked.notify_all();
  reply["title"] = title;
  // The page matches the later preview event to this reply by this number.
  reply["number"] = asking;
  if (asked.function == Function::Rules) {
    // Each rule in the words the window and the history use.
    nlohmann::json explained = nlohmann::json::array();
    for (const Rule& rule : asked.rename.rules) explained.push_back(explainRule(rule));
    reply["explained"] = std::move(explained);
  }
  return {200, reply};
}

void PageApp::planPreviews() {
  // The rows in view and the browser come first; the whole plan may lag a keystroke behind.
  platform::runInBackground();
  for (;;) {
    BatchAsked asked;
    std::uint64_t number = 0;
    {
      std::unique_lock lock(m_previewMutex);
      // Waits for a wanted preview or for close, and close wins even with a preview pending.
      m_previewAsked.wait(lock, [&] { return m_closing || m_previewWanted.has_value(); });
      if (m_closing) return;
      asked = std::move(*m_previewWanted);
      m_previewWanted.reset();
      // Takes the current number, which is this request's, because the wanted preview and its
      // number are replaced together under the lock.
      number = m_previewNumber;
    }
    const ViewSnapshot basis = m_view.snapshot();
    RenameRequest request = asked.rename;
    request.counterOrder = basis.order;
    auto plan = std::make_shared<const Plan>(planRename(*basis.listing, request));
    const std::string summary = basis.listing->empty() ? "" : utf8(renameSummary(*plan));
    {
      // A newer preview was asked for meanwhile: this one is not shown.
      std::lock_guard lock(m_previewMutex);
      if (number != m_previewNumber) continue;
    }
    // Only a plan that the view accepted is announced.
    if (m_view.setPlan(basis.listing, std::move(plan)))
      m_events.post("preview", nlohmann::json{{"number", number}, {"summary", summary}}.dump(
                                   -1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
}

Reply PageApp::run(const nlohmann::json& body) {
  auto read = readBatch(body);
  if (const auto* error = std::get_if<InputError>(&read))
    return refused(400, error->code, error->message);
  BatchAsked asked = std::get<BatchAsked>(std::move(read));
  // While the view shows a search, counters follow the order shown. A batch view keeps the order
  // the request gave.
  if (!m_view.showingBatch()) asked.rename.counterOrder = m_view.shownOrder();
  asked.rename.order = NameOrder::Shown;
  if (!start("run", [this, asked] {
        m_state.paceMode = asked.careful ? PaceMode::Careful : m_options.pace;
        // The page's ticks are copied into the shared listing on the worker, just before the
        // command reads them.
        m_view.copySelectionTo(m_state.listing);
        const RunResult result =
            asked.function == Function::Delete
                ? deleteCommand(m_context, asked.remove, m_options.journalFolder)
            : asked.function == Function::Dupes
                ? dupesCommand(m_context, asked.dupes, m_options.journalFolder)
            : asked.function == Function::Move || asked.function == Function::Copy
                ? placeCommand(m_context, placeOf(asked), m_options.journalFolder)
                : renameCommand(m_context, asked.rename, m_options.journalFolder);
        if (result.end == RunEnd::RecordFailed) {
          // Whether any row got an answer or was left unknown, which tells the user whether
          // requests went out before the record failed.
          const bool sent =
              result.totals.succeeded + result.totals.failed + result.totals.unknown > 0;
          m_prompts.tell(codepage::utf8ToGbk("操作记录无法写入（" + m_options.journalFolder + "：" +
                                             result.recordError + "）。\n" +
                                             (sent ? "操作已在下一个请求之前停止。"
                                                   : "为了能撤销和继续，没有发送任何请求。")),
                         codepage::utf8ToGbk("操作记录"));
        }
      }))
    return busyReply();
  return {};
}

Reply PageApp::stop() {
  // Each call counts one more stop, and the reply returns the count. Waking the prompt and the
  // login lets a command waiting on either one see the stop.
  if (!m_busy) return {};
  const int stops = m_pacer.requestStop();
  m_prompts.wake();
  m_login.wake();
  return {200, {{"stops", stops}}};
}

Reply PageApp::answer(const nlohmann::json& body) {
  if (!body.is_object() || !body.contains("id") || !body["id"].is_number_integer())
    return refused(400, "input", "没有问题的编号");
  // Refused with 409 when the id names no question that is still waiting.
  if (!m_prompts.answer(body["id"].get<int>(), body.value("yes", false)))
    return refused(409, "question", "这个问题已经不在等待回答");
  return {};
}

Reply PageApp::select(const nlohmann::json& body) {
  if (m_busy) return busyReply();
  if (!body.is_object()) return refused(400, "input", "请求不是 JSON 对象");
  if (body.value("shown", false)) {
    const auto how = body.find("selected");
    // A selected value of "invert" flips the shown rows, false clears them, and anything else, a
    // missing value included, ticks them all.
    m_view.selectShown(
        how != body.end() && how->is_string() && *how == "invert"     ? PageView::Tick::Invert
        : how != body.end() && how->is_boolean() && !how->get<bool>() ? PageView::Tick::None
                                                                      : PageView::Tick::All);
    return {};
  }
  const bool selected = body.value("selected", true);
  std::vector<std::size_t> rows;
  const auto given = body.find("rows");
  if (given == body.end() || !given->is_array()) return refused(400, "input", "没有给出行");
  // Entries that are not unsigned numbers are dropped before the view checks the rest.
  for (const auto& row : *given)
    if (row.is_number_unsigned()) rows.push_back(row.get<std::size_t>());
  if (!m_view.select(rows, selected)) return refused(400, "input", "没有这些行");
  return {};
}

// Unlike select, this is not refused while a command runs.
Reply PageApp::arrange(const nlohmann::json& body) {
  if (!body.is_object()) return refused(400, "input", "请求不是 JSON 对象");
  const std::string key = body.value("sort", "");
  // A sort key that is unknown or missing keeps the listing's own order, and mtime sorts by time.
  const SortKey sort = key == "name"      ? SortKey::Name
                       : key == "path"    ? SortKey::Path
                       : key == "status"  ? SortKey::Status
                       : key == "newName" ? SortKey::NewName
                       : key == "size"    ? SortKey::Size
                       : key == "mtime"   ? SortKey::Time
                       : key == "group"   ? SortKey::Group
                                          : SortKey::List;
  const auto filter = body.find("filter");
  m_view.arrange(sort, body.value("descending", false),
                 filter != body.end() && filter->is_string() ? filter->get<std::string>() : "");
  return {};
}

nlohmann::json PageApp::history() const {
  const std::vector<RecordedRun> runs = listRuns(m_options.journalFolder);
  nlohmann::json list = nlohmann::json::array();
  // Each run's actions are judged against all the runs, so a run undone by a later one shows 已撤销,
  // along with what it still allows.
  for (const RecordedRun& run : runs) {
    const RunActions actions = actionsFor(run, runs);
    std::string state = utf8(runStateText(run.state()));
    if (run.damagedLines > 0)
      state += "（记录有 " + std::to_string(run.damagedLines) + " 行无法读取）";
    if (!actions.undoneBy.empty()) state += "，已撤销";
    std::string account = utf8(run.header.account);
    // The host is added only when the record holds one.
    if (!run.header.host.empty()) account += "（" + run.header.host + "）";
    list.push_back({{"id", run.header.id},
                    {"time", localTimeText(run.header.started)},
                    {"what", describeRunIn(run, runs)},
                    {"kind", kindText(run.header.kind)},
                    {"rows", groupedNumber(run.rows.size())},
                    {"result", utf8(countsText(countsOf(run.totals(), run.rows.size())))},
                    {"state", state},
                    {"account", account},
                    {"canUndo", actions.canUndo()},
                    {"canRetry", actions.canRetry()},
                    {"canResume", actions.canResume()}});
  }
  return {{"runs", std::move(list)}};
}

Reply PageApp::replay(const std::string& action, const nlohmann::json& body) {
  if (!body.is_object() || !body.contains("run") || !body["run"].is_string())
    return refused(400, "input", "没有指明操作记录");
  const std::optional<RecordedRun> run = findRun(m_options.journalFolder, body["run"]);
  if (!run) return refused(404, "run", "没有这个操作记录");
  // The run is copied into the worker's lambda because the optional ends with this call.
  if (!start(action.c_str(), [this, action, run = *run] {
        // Every replay needs a session. When none can be had, the command ends without a message
        // here.
        if (!ensureSession(m_context)) return;
        const ReplayResult result =
            action == "undo"    ? undoRun(m_context, m_options.journalFolder, run)
            : action == "retry" ? retryRun(m_context, m_options.journalFolder, run)
                                : resumeRun(m_context, run);
        // A refused replay is shown in a message and also left as the status.
        if (result.refusal != Refusal::None) {
          m_prompts.tell(refusalText(result.refusal, run), codepage::utf8ToGbk("操作记录"));
          m_progress.status(refusalText(result.refusal, run));
          return;
        }
        if (!result.keptFolders.empty())
          m_progress.status(codepage::utf8ToGbk(keptFoldersText(result.keptFolders)));
        // A resume or a retry is told by the whole run's counts, not only the rows it sent.
        if (action != "undo" && result.run.batch) {
          m_progress.status(codepage::utf8ToGbk("整个操作：") + totalsText(result.wholeRun));
          if (result.whole) m_progress.batchStarted(result.whole);
        }
      }))
    return busyReply();
  return {};
}

Reply PageApp::presets() const {
  // Without a presets file the list is empty rather than an error.
  if (m_options.presetsFile.empty()) return {200, {{"presets", nlohmann::json::array()}}};
  std::string why;
  const std::optional<std::vector<Preset>> read = readPresets(m_options.presetsFile, why);
  if (!read) return refused(500, "presets", "方案文件无法读取：" + why);
  nlohmann::json reply = nlohmann::json::parse(presetsJson(*read));
  // A preset this program cannot read is listed with why, never used.
  for (std::size_t i = 0; i < read->size(); ++i)
    if (!(*read)[i].error.empty()) reply["presets"][i]["error"] = (*read)[i].error;
  return {200, reply};
}

Reply PageApp::savePreset(const nlohmann::json& body) {
  if (m_options.presetsFile.empty()) return refused(500, "presets", "没有保存方案的文件夹");
  if (!body.is_object() || !body.contains("name") || !body["name"].is_string())
    return refused(400, "input", "请给方案起个名字");
  const std::string name = body["name"];
  if (name.empty() || name.size() > 200)
    return refused(400, "input", "方案的名字应为 1 到 200 个字节");
  // A preset holds only rules and a filter. The body is read as a rules batch with any table
  // dropped first, so it passes the same checks as a run.
  nlohmann::json asked = body;
  asked["function"] = "rules";
  asked.erase("table");
  auto read = readBatch(asked);
  if (const auto* error = std::get_if<InputError>(&read))
    return refused(400, error->code, error->message);
  const BatchAsked rules = std::get<BatchAsked>(std::move(read));
  std::string why;
  std::optional<std::vector<Preset>> presets = readPresets(m_options.presetsFile, why);
  if (!presets) return refused(500, "presets", "方案文件无法读取：" + why);
  Preset preset{name, rules.rename.rules, rules.rename.filter};
  bool replaced = false;
  // Every preset with the same name is overwritten in place and keeps its position; otherwise the
  // new one is appended.
  for (Preset& kept : *presets)
    if (kept.name == name) kept = preset, replaced = true;
  if (!replaced) presets->push_back(std::move(preset));
  if (!writePresets(m_options.presetsFile, *presets, why))
    return refused(500, "presets", "方案无法保存：" + why);
  return {};
}

Reply PageApp::deletePreset(const nlohmann::json& body) {
  if (!body.is_object() || !body.contains("name") || !body["name"].is_string())
    return refused(400, "input", "没有指明方案");
  std::string why;
  std::optional<std::vector<Preset>> presets = readPresets(m_options.presetsFile, why);
  if (!presets) return refused(500, "presets", "方案文件无法读取：" + why);
  const std::string name = body["name"];
  std::erase_if(*presets, [&](const Preset& preset) { return preset.name == name; });
  if (!writePresets(m_options.presetsFile, *presets, why))
    return refused(500, "presets", "方案无法保存：" + why);
  return {};
}

std::string PageApp::exportRun(const std::string& id) const {
  const std::optional<RecordedRun> run = findRun(m_options.journalFolder, id);
  // An unknown id gives an empty text.
  return run ? exportCsv(*run) : std::string();
}

}  // namespace netdisk::page
