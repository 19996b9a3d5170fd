#pragma once

#include <QObject>

class QWebEngineProfile;

namespace netdisk {

class CookieBridge;
class CookieStore;

/// The login window's browser profile, kept on disk between runs, and the bridge that mirrors
/// its cookies into the core's store. Created when the login window first opens.
class LoginSession : public QObject {
  Q_OBJECT

 public:
  /// `cookies` may be null (no mirroring).
  explicit LoginSession(CookieStore* cookies, QObject* parent = nullptr);
  ~LoginSession() override;

  QWebEngineProfile* profile() const { return m_profile; }
  CookieBridge* bridge() const { return m_bridge; }

 private:
  QWebEngineProfile* m_profile = nullptr;
  CookieBridge* m_bridge = nullptr;
};

}  // namespace netdisk
