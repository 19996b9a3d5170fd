#pragma once

#include <string>
#include <vector>

#include "ports/command_context.h"
#include "support/fake_http.h"
#include "support/fake_shell.h"
#include "support/fake_view.h"
#include "text/text.h"

namespace netdisk::testing {

/// A logged-in context over the fakes, with found files listed as the search lists them.
struct FakeBatch {
  AppState state;
  FakeView view;
  FakeShell shell;
  ScriptedHttp http;
  ServiceHosts hosts{"http://web.test", "http://static.test"};
  CommandContext ctx{state, view, shell, http, hosts};

  FakeBatch() {
    state.loggedIn = 1;
    state.appId = "250528";
    state.bdstoken = "tok";
  }

  /// Lists the files (paths) as search rows: name column, path column, "等待".
  void list(const std::vector<Text>& paths, const Text& waiting) {
    for (const Text& path : paths) {
      const Text name = path.substr(path.rfind('/') + 1);
      const int row = view.appendRow();
      view.setCell(row, 0, name);
      view.setCell(row, 1, path);
      view.setCell(row, 2, waiting);
      state.foundNames.push_back(name);
      state.foundPaths.push_back(path);
    }
  }

  /// Requests whose URL holds `part`.
  int requestsTo(const std::string& part) const {
    int n = 0;
    for (const auto& r : http.requests) n += r.url.find(part) != std::string::npos;
    return n;
  }
};

}  // namespace netdisk::testing
