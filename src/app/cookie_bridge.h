#pragma once

#include <QNetworkCookie>
#include <QObject>
#include <optional>
#include <set>
#include <string>
#include <string_view>

class QUrl;
class QWebEngineCookieStore;

namespace netdisk {

class BrowserCookieReader;
class CookieStore;

/// Keeps the browser profile's cookies and the core's cookie store in step: every cookie the
/// browser adds goes to the core, every cookie an answer sets goes to the browser. The browser
/// does not report the cookies it restores from disk: the core's cookies are kept in a cookie
/// file of their own beside the profile (`mirrorFile`, readable by the user only) and loaded
/// from there when the bridge starts, and `coreHoldsSessionFor` reads the profile's cookies
/// when the file does not have them.
class CookieBridge : public QObject {
  Q_OBJECT

 public:
  CookieBridge(QWebEngineCookieStore& browser, CookieStore& core, const QString& mirrorFile,
               QObject* parent = nullptr);
  ~CookieBridge() override;

  /// A browser cookie as one Netscape cookie-file line (HttpOnly ones with "#HttpOnly_").
  static std::string netscapeLine(const QNetworkCookie& cookie);
  /// The cookie of a Netscape line; nothing for a line that is not one.
  static std::optional<QNetworkCookie> cookieFromLine(std::string_view line);
  /// Whether the core holds a live cookie that a request to `origin`'s host carries. The
  /// first call, and any call that finds none, first copies every cookie the browser holds
  /// into the core (waiting at most `limitMs`, events keep flowing).
  bool coreHoldsSessionFor(const QUrl& origin, int limitMs);
  /// Deletes every cookie of the browser; the core drops its copies of them.
  void clearBrowserCookies();

 signals:
  void copiedToBrowser(int count);

 private:
  void onBrowserCookieAdded(const QNetworkCookie& cookie);
  void onBrowserCookieRemoved(const QNetworkCookie& cookie);
  void pushAnswerCookies();
  void saveMirror();
  bool coreHasCookieFor(const QString& host) const;
  bool coreHoldsValue(const QNetworkCookie& cookie) const;

  QWebEngineCookieStore& m_browser;
  CookieStore& m_core;
  QString m_mirrorFile;
  // Identity and value of every cookie known to be in both stores, to avoid copying it back.
  std::set<std::string> m_known;
  BrowserCookieReader* m_reader = nullptr;
  bool m_readFromBrowser = false;
};

}  // namespace netdisk
