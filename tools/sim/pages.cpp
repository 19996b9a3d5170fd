/*
 * Builds the HTML and script text the simulator serves: the login form, the logged-in home page
 * carrying the bdstoken, and a prefetch script carrying the app id. Each builder joins fixed
 * raw-string text with the values it is given. escapeHtml turns the five HTML-special characters
 * into entities where a user name is placed inside markup.
 */
#include "pages.h"

namespace netdisk::sim {
namespace {

// Each character is copied or replaced on its own, so "a<b" becomes "a&lt;b"; the input is scanned
// once, so an existing entity such as "&lt;" becomes "&amp;lt;".
std::string escapeHtml(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string loginPage(bool failed, const std::string& userName) {
  std::string page = R"(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<title>百度网盘-登录</title>
<style>
body { font-family: sans-serif; margin: 0; padding: 16px; background: #fff; }
h1 { font-size: 18px; color: #333; }
label { display: block; margin: 10px 0 4px; color: #555; }
input { width: 220px; padding: 6px; }
#login-error { color: #c00; }
#login-submit { margin-top: 14px; width: 234px; padding: 8px; background: #06a7ff; color: #fff; border: 0; }
</style>
</head>
<body>
<h1>帐号密码登录</h1>
)";
  // The error paragraph goes between the heading and the form only on a refused login.
  if (failed) page += "<p id=\"login-error\">用户名或密码错误，请重新输入</p>\n";
  page += R"(<form id="login-form" method="post" action="/login">
<label for="username">用户名</label>
<input id="username" name="username" type="text" autocomplete="username" value=")" +
          escapeHtml(userName) + R"(">
<label for="password">密码</label>
<input id="password" name="password" type="password" autocomplete="current-password">
<button id="login-submit" type="submit">登录</button>
</form>
</body>
</html>
)";
  return page;
}

// initPrefetch stores the token and name in window.yunData, the object the prefetch script reads
// its bdstoken from.
std::string homePage(const std::string& bdstoken, const std::string& userName) {
  return R"(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<title>百度网盘-全部文件</title>
</head>
<body>
<div id="layoutApp"><h1>全部文件</h1><p>欢迎，)" +
         escapeHtml(userName) + R"(</p></div>
<script>function initPrefetch(t,u){window.yunData={bdstoken:t,username:u};}
initPrefetch(')" +
         bdstoken + "', '" + userName + R"(');</script>
</body>
</html>
)";
}

// The script takes bdstoken from window.yunData, places the app id inside a query-string literal,
// and defines window.__prefetch, which joins its values with "|".
std::string prefetchScript(const std::string& appId) {
  return "!function(e,t){\"use strict\";var n=e.yunData||{},r=n.bdstoken,a=\"/api/loadhome\","
         "c=\"/api/"
         "list?dir=%2F&order=time&desc=1\",o=\"clienttype=0&channel=chunlei&web=1&app_id=" +
         appId +
         ",s(n,r,a,c,o)\";function s(n,r,a,c,o){return[n,r,a,c,o].join(\"|\")}"
         "e.__prefetch=function(){return s(n,r,a,c,o)}}(window);\n";
}

}  // namespace netdisk::sim
