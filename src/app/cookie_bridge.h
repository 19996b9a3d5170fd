#pragma once

#include <QNetworkCookie>
#include <QObject>
#include <optional>
#include <set>
#include <string>
#include <string_view>

class QWebEngineCookieStore;

namespace netdisk {

class CookieStore;

/// Keeps the browser profile's cookies and the core's cookie store in step: every cookie the
/// browser adds goes to the core, every cookie an answer sets goes to the browser. The browser
/// does not report the cookies it restores from disk, so the core's cookies are kept in a
/// cookie file of their own beside the profile (`mirrorFile`, readable by the user only) and
/// loaded from there when the bridge starts.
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
  /// How many browser cookies have reached the core store.
  int cookiesCopiedToCore() const { return m_copiedToCore; }
  /// Waits (events keep flowing) until at least one browser cookie reached the core, at most
  /// `limitMs`; the profile's stored cookies arrive asynchronously after it opens.
  bool waitForBrowserCookies(int limitMs);

 signals:
  void copiedToCore(int total);
  void copiedToBrowser(int count);

 private:
  void onBrowserCookieAdded(const QNetworkCookie& cookie);
  void onBrowserCookieRemoved(const QNetworkCookie& cookie);
  void pushAnswerCookies();
  void saveMirror();

  QWebEngineCookieStore& m_browser;
  CookieStore& m_core;
  QString m_mirrorFile;
  // Identity and value of every cookie known to be in both stores, to avoid copying it back.
  std::set<std::string> m_known;
  int m_copiedToCore = 0;
};

}  // namespace netdisk
