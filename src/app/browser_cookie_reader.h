#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QUrl>

class QWebEngineCookieStore;

namespace netdisk {

/// Makes a browser profile report the cookies it holds. The profile reports each cookie it adds
/// or deletes, but none of those it restores from disk (loadAllCookies reports nothing with the
/// Qt in use), so every cookie is deleted and set again: each is then reported as removed and
/// as added. A marker cookie, set after the deletion and deleted after the re-setting, tells
/// when the profile has done both; listeners of the store skip it (`isMarker`).
class BrowserCookieReader : public QObject {
  Q_OBJECT

 public:
  /// Keep the reader as long as the store, so that a round it started always ends.
  explicit BrowserCookieReader(QWebEngineCookieStore& store, QObject* parent = nullptr);

  /// Runs a round, the marker placed at `origin` (http or https), and waits for its end
  /// (events keep flowing); false when it has not ended within `limitMs` or the origin takes
  /// no cookies.
  bool run(const QUrl& origin, int limitMs);
  /// The cookies the profile held.
  const QList<QNetworkCookie>& cookies() const { return m_cookies; }
  /// Whether the profile's removals are this reader's own: they will be set again.
  bool deleting() const { return m_step == Step::Deleting; }

  static bool isMarker(const QNetworkCookie& cookie);

 signals:
  void finished();

 private:
  void onRemoved(const QNetworkCookie& cookie);
  void onAdded(const QNetworkCookie& cookie);

  QWebEngineCookieStore& m_store;
  QUrl m_origin;
  QList<QNetworkCookie> m_cookies;
  // Deleting: collecting the reported deletions until the marker arrives; Restoring: until
  // the marker is gone. A round that outlives `run` still ends, so no cookie stays deleted.
  enum class Step { Idle, Deleting, Restoring } m_step = Step::Idle;
};

/// Sets `cookie` in the browser store: for its domain when that starts with a dot, else for
/// its host only.
void setBrowserCookie(QWebEngineCookieStore& store, QNetworkCookie cookie);

}  // namespace netdisk
