/*
 * Makes the browser's cookie store report every cookie by deleting them all and setting them back,
 * with a marker cookie to tell when each stage is done. `run` starts a round and waits in a local
 * event loop. The store's removal and addition reports move `m_step` from Deleting to Restoring to
 * Idle, and the last step emits `finished`, which ends the wait.
 */
#include "app/browser_cookie_reader.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebEngineCookieStore>

namespace netdisk {
namespace {

const QByteArray kMarkerName = QByteArrayLiteral("netdisk_batch_cookie_read");

QNetworkCookie marker() { return QNetworkCookie(kMarkerName, QByteArrayLiteral("1")); }

}  // namespace

BrowserCookieReader::BrowserCookieReader(QWebEngineCookieStore& store, QObject* parent)
    : QObject(parent), m_store(store) {
  connect(&m_store, &QWebEngineCookieStore::cookieRemoved, this, &BrowserCookieReader::onRemoved);
  connect(&m_store, &QWebEngineCookieStore::cookieAdded, this, &BrowserCookieReader::onAdded);
}

bool BrowserCookieReader::isMarker(const QNetworkCookie& cookie) {
  return cookie.name() == kMarkerName;
}

bool BrowserCookieReader::run(const QUrl& origin, int limitMs) {
  const QString scheme = origin.scheme();
  if (origin.host().isEmpty() || (scheme != u"http" && scheme != u"https")) return false;
  // A round still open from an earlier timed-out call is not restarted; this call just waits for
  // it again.
  if (m_step == Step::Idle) {
    m_origin = origin.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    m_cookies.clear();
    m_step = Step::Deleting;
    // The store works through its requests in order and reports in that order.
    m_store.deleteAllCookies();
    // Set after the deletion request, so its addition is reported after every removal.
    m_store.setCookie(marker(), m_origin);
  }
  QEventLoop loop;
  connect(this, &BrowserCookieReader::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  if (m_step != Step::Idle) loop.exec();
  return m_step == Step::Idle;
}

void BrowserCookieReader::onRemoved(const QNetworkCookie& cookie) {
  if (m_step == Step::Deleting && !isMarker(cookie)) {
    m_cookies.append(cookie);
  } else if (m_step == Step::Restoring && isMarker(cookie)) {
    m_step = Step::Idle;
    emit finished();
  }
}

void BrowserCookieReader::onAdded(const QNetworkCookie& cookie) {
  if (m_step != Step::Deleting || !isMarker(cookie)) return;
  m_step = Step::Restoring;
  // Every deletion is reported: the cookies go back, then the marker goes.
  for (const QNetworkCookie& held : std::as_const(m_cookies)) setBrowserCookie(m_store, held);
  // Queued after every re-set, so the marker's removal, which ends the round, is reported last.
  m_store.deleteCookie(marker(), m_origin);
}

void setBrowserCookie(QWebEngineCookieStore& store, QNetworkCookie cookie) {
  QString host = cookie.domain();
  // A domain of ".a.test" is kept and set from host "a.test". A domain without a dot is cleared,
  // with the host already taken from it, so the cookie stays host-only.
  if (host.startsWith(u'.')) {
    host.remove(0, 1);
  } else {
    cookie.setDomain(QString());  // host-only: the origin names the host
  }
  QUrl origin;
  origin.setScheme(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"));
  origin.setHost(host);
  origin.setPath(cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path());
  store.setCookie(cookie, origin);
}

}  // namespace netdisk
