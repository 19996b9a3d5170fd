#pragma once

#include "ports/app_state.h"
#include "ports/http_client.h"
#include "ports/main_view.h"
#include "ports/shell.h"
#include "web/endpoints.h"

namespace netdisk {

/// Everything a command works on.
struct CommandContext {
  AppState& state;
  MainView& view;
  Shell& shell;
  HttpClient& http;
  const ServiceHosts& hosts;
};

}  // namespace netdisk
