/*
 * Logs in and sets up the session shared in AppState: the login button, the check each command
 * makes first, renewal after an expired login, and log-out. Login and renewal open the login
 * window, then bootstrapSession reads the token and user name from the home page and the app id
 * from the prefetch script. The session turns Active only when both token and app id were found.
 * Only the login button's full form also posts a report.
 */
#include "session/login_command.h"

#include <optional>

#include "session/timestamp.h"
#include "text/codepage.h"
#include "text/text.h"
#include "web/utf8_decoding.h"

namespace netdisk {

bool loginCommand(CommandContext& ctx) {
  AppState& state = ctx.state;
  if (state.session == Session::Active) {
    static const Text message = codepage::utf8ToGbk("不要重复登录！");
    static const Text caption = codepage::utf8ToGbk("已登录");
    ctx.prompts.tell(message, caption);
    return true;
  }
  if (!ctx.login.showLogin({})) return false;  // the window was closed without a login
  return bootstrapSession(ctx, BootstrapForm::Full);
}

bool ensureSession(CommandContext& ctx) {
  return ctx.state.session == Session::Active || loginCommand(ctx);
}

bool bootstrapSession(CommandContext& ctx, BootstrapForm form) {
  AppState& state = ctx.state;
  // Each answer is decoded once, whole, before anything is cut out of it.
  const Text home = decodeUtf8(ctx.http.get(homePageUrl(ctx.hosts)).body);
  state.sessionValues.bdstoken = textBetween(home, "initPrefetch('", "',");
  // The user name follows the token in the same call, so the token itself is part of its start
  // marker.
  state.sessionValues.userName = textBetween(home, state.sessionValues.bdstoken + "', '", "')");

  state.sessionValues.prefetchScript = decodeUtf8(ctx.http.get(prefetchScriptUrl(ctx.hosts)).body);
  state.sessionValues.appId =
      textBetween(state.sessionValues.prefetchScript, "ei&web=1&app_id=", ",s(n,r,a,c,o");
  const bool ok = !state.sessionValues.bdstoken.empty() && !state.sessionValues.appId.empty();
  // A failed bootstrap overwrites the values but leaves the session as it was, such as Expired
  // after renewLogin.
  if (ok) state.session = Session::Active;
  ctx.progress.sessionChanged();
  if (form == BootstrapForm::Short) return ok;

  const Text timestamp = unixTimestampText(std::nullopt, /*tenDigits=*/true);
  // The report's answer says nothing the system needs; it is dropped.
  ctx.http.send(reportUrl(ctx.hosts, state.sessionValues.appId, state.sessionValues.bdstoken),
                "post", reportBody(timestamp));
  return ok;
}

bool renewLogin(CommandContext& ctx) {
  static const Text why = codepage::utf8ToGbk("登录已失效，请重新登录");
  // Marked before the window opens, so a closed window leaves it Expired and ensureSession logs in
  // again.
  ctx.state.session = Session::Expired;
  ctx.progress.status(why);
  if (!ctx.login.showLogin(why)) return false;
  return bootstrapSession(ctx, BootstrapForm::Short);
}

void endSession(AppState& state) {
  state.session = Session::None;
  state.sessionValues = {};
  state.listing = Listing();
}

}  // namespace netdisk
