#include "session/login_command.h"

#include <optional>

#include "session/timestamp.h"
#include "text/codepage.h"
#include "text/text.h"
#include "web/utf8_decoding.h"

namespace netdisk {

void loginCommand(CommandContext& ctx) {
  if (ctx.state.loggedIn != 0) {
    static const Text message = codepage::utf8ToGbk("不要重复登录！");
    static const Text caption = codepage::utf8ToGbk("已登录");
    ctx.shell.messageBox(message, caption, kPlainOkBox, /*owned=*/false);
    return;
  }
  ctx.shell.openLoginWindow(ctx.state);
  if (ctx.state.loggedIn == 0) return;  // the window was closed without a login
  bootstrapSession(ctx, BootstrapForm::Full);
}

void bootstrapSession(CommandContext& ctx, BootstrapForm form) {
  AppState& state = ctx.state;
  // Each answer is decoded once, whole, before anything is cut out of it.
  Text home = decodeUtf8(ctx.http.get(homePageUrl(ctx.hosts)));
  state.bdstoken = textBetween(home, "initPrefetch('", "',");
  state.userName = textBetween(home, state.bdstoken + "', '", "')");
  ctx.view.setText(Field::Welcome, state.userName);

  state.prefetchScript = decodeUtf8(ctx.http.get(prefetchScriptUrl(ctx.hosts)));
  state.appId = textBetween(state.prefetchScript, "ei&web=1&app_id=", ",s(n,r,a,c,o");
  if (form == BootstrapForm::Short) return;

  const Text timestamp = unixTimestampText(std::nullopt, /*tenDigits=*/true);
  // The report's answer says nothing the system needs; it is decoded and dropped.
  decodeUtf8(ctx.http.send(reportUrl(ctx.hosts, state.appId, state.bdstoken), "post",
                           reportBody(timestamp)));
}

}  // namespace netdisk
