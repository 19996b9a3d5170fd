#pragma once

#include "session/app_state.h"
#include "ports/login_flow.h"
#include "ports/pacer.h"
#include "ports/progress.h"
#include "ports/prompts.h"
#include "web/endpoints.h"
#include "web/http_client.h"

namespace netdisk {

/// Everything a command works on.
struct CommandContext {
  AppState& state;
  Pacer& pacer;
  Prompts& prompts;
  LoginFlow& login;
  Progress& progress;
  HttpClient& http;
  const ServiceHosts& hosts;
};

}  // namespace netdisk
