#include "app/cookie_bridge.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <QWebEngineCookieStore>

#include "app/browser_cookie_reader.h"
#include "web/cookie_store.h"

namespace netdisk {
namespace {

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
    m_core.loadNetscapeFile(QFile::encodeName(m_mirrorFile).toStdString());
  }
  connect(&m_browser, &QWebEngineCookieStore::cookieAdded, this,
          &CookieBridge::onBrowserCookieAdded);
  connect(&m_browser, &QWebEngineCookieStore::cookieRemoved, this,
          &CookieBridge::onBrowserCookieRemoved);
  m_reader = new BrowserCookieReader(m_browser, this);
  // Answers arrive on worker threads; the browser store is written on the UI thread.
  m_core.setChangeListener([this] {
    QMetaObject::invokeMethod(this, &CookieBridge::pushAnswerCookies, Qt::QueuedConnection);
  });
  m_browser.loadAllCookies();
}

CookieBridge::~CookieBridge() { m_core.setChangeListener({}); }

bool CookieBridge::coreHoldsSessionFor(const QUrl& origin, int limitMs) {
  const QString host = origin.host();
  // The mirror file may be missing or older than the profile: the profile's own cookies count.
  if (!m_readFromBrowser || !coreHasCookieFor(host)) {
    m_readFromBrowser = m_reader->run(origin, limitMs);
  }
  return coreHasCookieFor(host);
}

bool CookieBridge::coreHasCookieFor(const QString& host) const {
  if (host.isEmpty()) return false;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (const std::string& line : m_core.netscapeLines()) {
    const std::optional<QNetworkCookie> cookie = cookieFromLine(line);
    if (!cookie || (!cookie->isSessionCookie() && cookie->expirationDate() <= now)) continue;
    const QString domain = cookie->domain();
    if (domain.startsWith(u'.') ? host == domain.mid(1) || host.endsWith(domain) : host == domain)
      return true;
  }
  return false;
}

bool CookieBridge::coreHoldsValue(const QNetworkCookie& cookie) const {
  const std::string key = keyOf(cookie);
  for (const std::string& line : m_core.netscapeLines()) {
    const std::optional<QNetworkCookie> held = cookieFromLine(line);
    if (held && keyOf(*held) == key) return true;
  }
  return false;
}

void CookieBridge::clearBrowserCookies() { m_browser.deleteAllCookies(); }

void CookieBridge::onBrowserCookieAdded(const QNetworkCookie& cookie) {
  if (BrowserCookieReader::isMarker(cookie)) return;
  if (!m_known.insert(keyOf(cookie)).second) return;  // one we copied there ourselves
  m_core.addNetscapeLine(netscapeLine(cookie));
  saveMirror();
}

void CookieBridge::onBrowserCookieRemoved(const QNetworkCookie& cookie) {
  // A read deletes every cookie and sets it again: the core keeps its copies meanwhile, so a
  // request (the bootstrap after a login, say) never goes out without the session.
  if (BrowserCookieReader::isMarker(cookie) || (m_reader && m_reader->deleting())) return;
  m_known.erase(keyOf(cookie));
  // A cookie set anew is reported as the old value removed, then the new one added: only a
  // removal of the value the core holds removes the core's copy.
  if (!coreHoldsValue(cookie)) return;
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
    setBrowserCookie(m_browser, *cookie);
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
