/*
 * Builds the desktop program from its parts and binds each main-window button to a command that
 * runs against one shared CommandContext. Every batch command ends in afterRun, which reports a
 * record that could not be written and then calls noteLastRun. noteLastRun stores the run ids in
 * m_target and m_undoTarget, which replay later reads back from the journal folder. offerResume is
 * queued after each finished command and asks about an interrupted run at most once per login,
 * guarded by m_resumeOffered.
 */
#include "app/desktop_app.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include "app/gbk_text.h"
#include "app/history_model.h"
#include "app/history_window.h"
#include "batch/batch_commands.h"
#include "batch/replays.h"
#include "batch/run_actions.h"
#include "batch/run_texts.h"
#include "journal/run_journal.h"
#include "journal/run_reader.h"
#include "search/folder_level.h"
#include "search/search_command.h"
#include "session/login_command.h"
#include "text/codepage.h"

namespace netdisk {

// Members are built in their declaration order, so shownDialogs exists before dialogs binds to it,
// and context takes references to members already built. With a null `given`, the Qt dialogs are
// owned here; otherwise shownDialogs stays null and dialogs refers to the caller's object. An
// empty folder falls back to defaultJournalFolder().
DesktopApp::DesktopApp(const ServiceHosts& serviceHosts, std::string folder, ui::Dialogs* given)
    : shownDialogs(given ? nullptr : std::make_unique<ui::QtDialogs>()),
      dialogs(given ? *given : *shownDialogs),
      hosts(serviceHosts),
      window(state, dialogs),
      prompts(&window, pacer, dialogs),
      login(state, &window, pacer, dialogs),
      http(cookies, hosts),
      context{state, pacer, prompts, login, window, http, hosts},
      journalFolder(folder.empty() ? defaultJournalFolder() : std::move(folder)) {
  // The login flow gets the same cookie store the HTTP client was built with.
  login.setCookieStore(&cookies);
  login.setLoginUrl(QString::fromStdString(loginPageUrl(hosts)));
  login.setHomeUrl(QString::fromStdString(homePageUrl(hosts)));
  // Requests run on a worker thread while the window stays alive; closing the window while one
  // waits ends it at once.
  http.setRunner([this](const std::function<void()>& work) { pacer.runResponsive(work); });
  pacer.setOnClosing([this] {
    http.abortAll();
    login.closeWindow();
  });
  window.setPacer(&pacer);
  // Folder listing for the chooser goes through the same context, and so through the same session
  // and pacer as the commands.
  window.setFolderLister([this](const Text& folder) { return listSubfolders(context, folder); });
  wireCommands();
}

// Members are destroyed in reverse order, so pacer goes before window; clearing the pointer first
// keeps the window from holding a pacer that no longer exists.
DesktopApp::~DesktopApp() { window.setPacer(nullptr); }

void DesktopApp::wireCommands() {
  // Each button captures the inputs once, at the click, and runs its command with them.
  window.setCommand(Command::Login, [this] { loginCommand(context); });
  window.setCommand(Command::Search, [this] {
    const SearchResult result = searchCommand(context, window.searchRequest());
    window.refreshPreview();
    window.status(searchEndText(result, state.listing.size()));
  });
  // A factory: each Function value yields its own slot, so the four rename buttons share one body
  // and differ only in the request taken from the window.
  const auto rename = [this](Function function) {
    return [this, function] {
      afterRun(renameCommand(context, window.renameRequest(function), journalFolder));
    };
  };
  window.setCommand(Command::Replace, rename(Function::Replace));
  window.setCommand(Command::Affix, rename(Function::Affix));
  window.setCommand(Command::Insert, rename(Function::Insert));
  window.setCommand(Command::Rules, rename(Function::Rules));
  // Move and Copy share one slot; the captured operation picks both the button and the request.
  for (const Operation operation : {Operation::Move, Operation::Copy})
    window.setCommand(
        operation == Operation::Move ? Command::Move : Command::Copy, [this, operation] {
          afterRun(placeCommand(context, window.placeRequest(operation), journalFolder));
        });
  window.setCommand(Command::Dupes, [this] {
    afterRun(dupesCommand(context, window.dupesRequest(), journalFolder));
  });
  window.setCommand(Command::Delete, [this] {
    afterRun(deleteCommand(context, window.deleteRequest(), journalFolder));
  });
  // All three go through replay, which picks the target id from the command.
  for (const Command command : {Command::Undo, Command::Retry, Command::Resume})
    window.setCommand(command, [this, command] { replay(command); });
  QObject::connect(&window, &MainWindow::historyRequested, &window, [this] { showHistory(); });
  // After a login, once the command that asked for it has ended, an interrupted run of that
  // account is offered.
  login.setOnLogin([this] { m_resumeOffered = false; });
  // The zero-delay timer moves offerResume to a later turn of the event loop, after every handler
  // of commandFinished has returned.
  QObject::connect(&window, &MainWindow::commandFinished, &window,
                   [this] { QTimer::singleShot(0, &window, [this] { offerResume(); }); });
  QObject::connect(&window, &MainWindow::logoutRequested, &window, [this] {
    login.logOut();
    window.listingCleared();  // the rows were the account's
    window.sessionChanged();
    window.status(codepage::utf8ToGbk("已退出登录"));
  });
}

// runs.front() is taken as the newest run. Example: if the newest run was already undone,
// runToUndo may choose an older one, so m_undoTarget and m_target can differ. With no runs, both
// ids are cleared, and the window gets an empty text and false retry and resume flags.
void DesktopApp::noteLastRun() {
  const std::vector<RecordedRun> runs = listRuns(journalFolder);
  const RecordedRun* last = runs.empty() ? nullptr : &runs.front();
  const RecordedRun* toUndo = runToUndo(runs);
  m_target = last ? last->header.id : std::string();
  m_undoTarget = toUndo ? toUndo->header.id : std::string();
  const RunActions actions = last ? actionsFor(*last, runs) : RunActions{};
  window.offerRunActions(toUndo
                             ? QString::fromStdString(describeRun(*toUndo) + "（" +
                                                      localTimeText(toUndo->header.started) + "）")
                             : QString(),
                         last && actions.canRetry(), last && actions.canResume());
}

void DesktopApp::afterRun(const RunResult& result) {
  // Example: totals of 0/0/0 give the message that no request was sent, while any count above
  // zero, such as 3 succeeded, gives the message that the run stopped before the next request.
  if (result.end == RunEnd::RecordFailed) {
    // No record, no run: the user learns why, and that nothing more was sent.
    const bool sent = result.totals.succeeded + result.totals.failed + result.totals.unknown > 0;
    prompts.tell(
        codepage::utf8ToGbk(
            "操作记录无法写入（" + journalFolder + "：" + result.recordError + "）。\n" +
            (sent ? "操作已在下一个请求之前停止。" : "为了能撤销和继续，没有发送任何请求。")),
        codepage::utf8ToGbk("操作记录"));
  }
  // Runs in every case, so the buttons always match the journal after a run.
  noteLastRun();
}

// ensureSession may log in first. An empty target, or a run no longer found, returns without a
// word. Undo reads m_undoTarget, and Retry and Resume read m_target; only undo and retry are given
// the journal folder.
void DesktopApp::replay(Command command) {
  if (!ensureSession(context)) return;
  const std::string& target = command == Command::Undo ? m_undoTarget : m_target;
  if (target.empty()) return;
  const std::optional<RecordedRun> run = findRun(journalFolder, target);
  if (!run) return;
  const ReplayResult result = command == Command::Undo    ? undoRun(context, journalFolder, *run)
                              : command == Command::Retry ? retryRun(context, journalFolder, *run)
                                                          : resumeRun(context, *run);
  // A refusal is shown twice, in a box and in the status line, and afterRun still runs so the
  // buttons are refreshed.
  if (result.refusal != Refusal::None) {
    prompts.tell(refusalText(result.refusal, *run), codepage::utf8ToGbk("操作记录"));
    window.status(refusalText(result.refusal, *run));
  }
  afterRun(result.run);
  if (!result.keptFolders.empty())
    window.status(codepage::utf8ToGbk(keptFoldersText(result.keptFolders)));
  // A resume or a retry is told by the whole run's counts, not only the rows it sent.
  if (result.refusal == Refusal::None && command != Command::Undo && result.run.batch) {
    window.status(codepage::utf8ToGbk("整个操作：") + totalsText(result.wholeRun));
    window.showWholeRun(result.whole);
  }
}

// Runs modally. An action sets both targets to the chosen id, so whichever command follows acts on
// that run until noteLastRun picks the targets again.
void DesktopApp::showHistory() {
  HistoryWindow history(journalFolder, dialogs, &window);
  QObject::connect(&history, &HistoryWindow::actionRequested, &window,
                   [this](HistoryWindow::Action action, const std::string& id) {
                     m_target = m_undoTarget = id;
                     // Runs once the history window has closed.
                     QTimer::singleShot(0, &window, [this, action] {
                       window.runCommand(action == HistoryWindow::Action::Undo ? Command::Undo
                                         : action == HistoryWindow::Action::Retry
                                             ? Command::Retry
                                             : Command::Resume);
                     });
                   });
  history.exec();
}

void DesktopApp::offerResume() {
  // m_resumeOffered starts true, so nothing is offered before the first login.
  if (state.session != Session::Active || m_resumeOffered) return;
  // Set before the journal is read, so each login gets at most one offer, even when no run
  // qualifies.
  m_resumeOffered = true;
  // The newest interrupted run of the account logged in, with this service: never another's,
  // and not one the user declined before.
  const std::vector<RecordedRun> runs = listRuns(journalFolder);
  const RecordedRun* run = runToOffer(runs, state.sessionValues.userName, hosts.web);
  if (!run) return;
  const QString text = QString::fromStdString(resumeOfferText(*run));
  const Question question{toGbk(text), codepage::utf8ToGbk("继续上次的操作"), Answer::Yes};
  if (prompts.ask(question) != Answer::Yes) {
    // Declined: noted in its record, so that it is not offered after every login.
    std::string why;
    // Failing to write the decline costs only a status line; the run is still not resumed.
    if (!RunJournal::giveUp(*run, why))
      window.status(codepage::utf8ToGbk("操作记录无法写入：" + why));
    return;
  }
  // Resume goes through runCommand, and so through replay, which reads m_target.
  m_target = run->header.id;
  window.runCommand(Command::Resume);
}

void prepareApplication() {
  // The embedded browser shares OpenGL contexts with the widgets.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void configureApplication(QApplication& app) {
  app.setApplicationName(QStringLiteral("netdisk-batch"));
  QFont font = app.font();
  const QStringList families = QFontDatabase::families();
  // The first of these families that is installed wins; with none installed, the default family
  // stays, but the pixel size is still set to 12.
  for (const QString& family :
       {QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("Noto Sans SC")}) {
    if (families.contains(family)) {
      font.setFamily(family);
      break;
    }
  }
  font.setPixelSize(12);
  app.setFont(font);
  // Qt's own texts (the edit boxes' context menus, --help) in Chinese, when its translations
  // are installed.
  auto* translator = new QTranslator(&app);
  if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace netdisk
