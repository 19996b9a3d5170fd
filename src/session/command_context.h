#pragma once

#include "journal/record_disk.h"
#include "ports/login_flow.h"
#include "ports/pacer.h"
#include "ports/progress.h"
#include "ports/prompts.h"
#include "session/app_state.h"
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
  /// Where runs' records are written (none: the disk itself).
  RecordDisk* disk = nullptr;
};

}  // namespace netdisk
