/*
 * Sets up a named browser profile whose storage, cache and cookies live under the application's
 * data folder. When the core's cookie store is given, it also builds a CookieBridge joining that
 * store to the profile's cookie store, with a cookie file kept beside them.
 */
#include "app/login_session.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QWebEngineProfile>

#include "app/cookie_bridge.h"

namespace netdisk {

LoginSession::LoginSession(CookieStore* cookies, QObject* parent) : QObject(parent) {
  const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  const QString browserDir = dataDir + QStringLiteral("/browser");
  QDir().mkpath(browserDir);
  // The login lives here: readable by its owner only.
  for (const QString& dir : {dataDir, browserDir})
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  m_profile = new QWebEngineProfile(QStringLiteral("netdisk-batch"), this);
  m_profile->setPersistentStoragePath(browserDir);
  m_profile->setCachePath(browserDir + QStringLiteral("/cache"));
  // Session cookies too, so a returning user is still logged in.
  m_profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
  if (cookies) {
    m_bridge = new CookieBridge(*m_profile->cookieStore(), *cookies,
                                browserDir + QStringLiteral("/netdisk-cookies.txt"), this);
  }
}

LoginSession::~LoginSession() {
  // Deleting the bridge in the destructor body runs before QObject deletes its children, so the
  // bridge goes before the profile whose cookie store it was given.
  delete m_bridge;
  m_bridge = nullptr;
}

}  // namespace netdisk
