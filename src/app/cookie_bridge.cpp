#include "app/cookie_bridge.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "web/cookie_store.h"

namespace netdisk {
namespace {

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";

std::vector<std::string_view> splitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

QByteArray bytes(std::string_view text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The identity of a cookie (domain, path, name) with its value.
std::string keyOf(const QNetworkCookie& cookie) {
  QString domain = cookie.domain();
  if (domain.startsWith(u'.')) domain.remove(0, 1);
  return (domain + u'\t' + cookie.path()).toStdString() + '\t' + cookie.name().toStdString() +
         '\t' + cookie.value().toStdString();
}

}  // namespace

CookieBridge::CookieBridge(QWebEngineCookieStore& browser, CookieStore& core,
                           const QString& mirrorFile, QObject* parent)
    : QObject(parent), m_browser(browser), m_core(core), m_mirrorFile(mirrorFile) {
  if (!m_mirrorFile.isEmpty() && QFile::exists(m_mirrorFile)) {
    m_copiedToCore =
        std::max(0, m_core.loadNetscapeFile(QFile::encodeName(m_mirrorFile).toStdString()));
  }
  connect(&m_browser, &QWebEngineCookieStore::cookieAdded, this,
          &CookieBridge::onBrowserCookieAdded);
  connect(&m_browser, &QWebEngineCookieStore::cookieRemoved, this,
          &CookieBridge::onBrowserCookieRemoved);
  // Answers arrive on worker threads; the browser store is written on the UI thread.
  m_core.setChangeListener([this] {
    QMetaObject::invokeMethod(this, &CookieBridge::pushAnswerCookies, Qt::QueuedConnection);
  });
  m_browser.loadAllCookies();
}

CookieBridge::~CookieBridge() { m_core.setChangeListener({}); }

bool CookieBridge::waitForBrowserCookies(int limitMs) {
  if (m_copiedToCore > 0) return true;
  QEventLoop loop;
  connect(this, &CookieBridge::copiedToCore, &loop, &QEventLoop::quit);
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  loop.exec();
  return m_copiedToCore > 0;
}

std::string CookieBridge::netscapeLine(const QNetworkCookie& cookie) {
  const std::string domain = cookie.domain().toStdString();
  const bool subdomains = !domain.empty() && domain.front() == '.';
  const std::string path = cookie.path().isEmpty() ? "/" : cookie.path().toStdString();
  const qint64 expiry = cookie.isSessionCookie()
                            ? 0
                            : std::max<qint64>(1, cookie.expirationDate().toSecsSinceEpoch());
  std::string line = cookie.isHttpOnly() ? std::string(kHttpOnlyPrefix) : std::string();
  line += domain + '\t' + (subdomains ? "TRUE" : "FALSE") + '\t' + path + '\t' +
          (cookie.isSecure() ? "TRUE" : "FALSE") + '\t' + std::to_string(expiry) + '\t' +
          cookie.name().toStdString() + '\t' + cookie.value().toStdString();
  return line;
}

std::optional<QNetworkCookie> CookieBridge::cookieFromLine(std::string_view line) {
  bool httpOnly = false;
  if (line.substr(0, kHttpOnlyPrefix.size()) == kHttpOnlyPrefix) {
    httpOnly = true;
    line.remove_prefix(kHttpOnlyPrefix.size());
  } else if (line.empty() || line.front() == '#') {
    return std::nullopt;
  }
  const std::vector<std::string_view> fields = splitTabs(line);
  if (fields.size() != 7 || fields[0].empty() || fields[5].empty()) return std::nullopt;
  QNetworkCookie cookie(bytes(fields[5]), bytes(fields[6]));
  QString domain = QString::fromUtf8(bytes(fields[0]));
  if (fields[1] == "TRUE" && !domain.startsWith(u'.')) domain.prepend(u'.');
  cookie.setDomain(domain);
  cookie.setPath(QString::fromUtf8(bytes(fields[2])));
  cookie.setSecure(fields[3] == "TRUE");
  cookie.setHttpOnly(httpOnly);
  const long long expiry = std::atoll(std::string(fields[4]).c_str());
  if (expiry > 0) cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(expiry));
  return cookie;
}

void CookieBridge::onBrowserCookieAdded(const QNetworkCookie& cookie) {
  if (!m_known.insert(keyOf(cookie)).second) return;  // one we copied there ourselves
  m_core.addNetscapeLine(netscapeLine(cookie));
  ++m_copiedToCore;
  saveMirror();
  emit copiedToCore(m_copiedToCore);
}

void CookieBridge::onBrowserCookieRemoved(const QNetworkCookie& cookie) {
  m_known.erase(keyOf(cookie));
  // An expiry in the past makes the core drop its copy.
  QNetworkCookie expired = cookie;
  expired.setExpirationDate(QDateTime::fromSecsSinceEpoch(1));
  m_core.addNetscapeLine(netscapeLine(expired));
  saveMirror();
}

void CookieBridge::pushAnswerCookies() {
  int copied = 0;
  for (const std::string& line : m_core.netscapeLines()) {
    std::optional<QNetworkCookie> cookie = cookieFromLine(line);
    if (!cookie || !m_known.insert(keyOf(*cookie)).second) continue;
    QString host = cookie->domain();
    if (host.startsWith(u'.')) {
      host.remove(0, 1);
    } else {
      cookie->setDomain(QString());  // host-only: the origin names the host
    }
    QUrl origin;
    origin.setScheme(cookie->isSecure() ? QStringLiteral("https") : QStringLiteral("http"));
    origin.setHost(host);
    origin.setPath(cookie->path().isEmpty() ? QStringLiteral("/") : cookie->path());
    m_browser.setCookie(*cookie, origin);
    ++copied;
  }
  saveMirror();
  if (copied > 0) emit copiedToBrowser(copied);
}

void CookieBridge::saveMirror() {
  if (m_mirrorFile.isEmpty()) return;
  QSaveFile file(m_mirrorFile);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  file.write("# Netscape HTTP Cookie File\n");
  for (const std::string& line : m_core.netscapeLines()) {
    file.write(line.data(), static_cast<qint64>(line.size()));
    file.write("\n");
  }
  file.commit();
}

}  // namespace netdisk
