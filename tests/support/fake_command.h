#pragma once

#include "session/command_context.h"
#include "support/fake_http.h"
#include "support/fake_ports.h"

namespace netdisk::testing {

/// A command's context over the fakes: scripted answers, ports that record, hosts that name
/// no real service. Integration tests use SimClient instead.
struct FakeCommand {
  AppState state;
  FakePacer pacer;
  FakePrompts prompts;
  FakeLogin login;
  RecordingProgress progress;
  ScriptedHttp http;
  ServiceHosts hosts{"http://web.test", "http://static.test"};
  CommandContext ctx{state, pacer, prompts, login, progress, http, hosts};

  /// A session as the bootstrap leaves it.
  void logIn(const Text& bdstoken = "tok") {
    state.session = Session::Active;
    state.sessionValues.appId = "250528";
    state.sessionValues.bdstoken = bdstoken;
  }
};

}  // namespace netdisk::testing
