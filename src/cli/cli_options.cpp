/*
 * Turns the global part of the command line into CliOptions. It walks argv from argv[1] and fills
 * the hosts, the cookie file, the pacing and the help and version flags. It stops at the first
 * word that is not an option: that word becomes the subcommand and the words after it become its
 * arguments. Any failure returns its message at once and leaves options partly filled, while an
 * empty string means success. The checks that span several options (copying the web host to the
 * static host, and the loopback rule for --pace-scale) run only after the loop.
 */
#include "cli/cli_options.h"

#include "web/origins.h"

#include <cmath>
#include <cstdlib>

namespace netdisk::cli {
namespace {

/// The value of "--name VALUE" or "--name=VALUE" at argv[i]; advances i past it.
bool takeValue(const std::vector<std::string>& argv, size_t& i, std::string_view name,
               std::string& value, std::string& error) {
  // Only reached for an arg that isOption matched, so it is either exactly `name` or `name=...`.
  // "--pace=careful" gives "careful", and "--pace=" gives an empty value. Otherwise the next argv
  // entry is taken, even if it starts with '-'.
  const std::string& arg = argv[i];
  if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
      arg[name.size()] == '=') {
    value = arg.substr(name.size() + 1);
    return true;
  }
  if (i + 1 >= argv.size()) {
    error = std::string(name) + " needs a value";
    return false;
  }
  value = argv[++i];
  return true;
}

// The '=' test keeps one name from matching a longer one. "--pace-scale" is not "--pace", because
// the character after "--pace" is '-' and not '='.
bool isOption(const std::string& arg, std::string_view name) {
  return arg == name || (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
                         arg[name.size()] == '=');
}

}  // namespace

std::string parseOptions(const std::vector<std::string>& argv, CliOptions& options) {
  std::string error;
  bool webGiven = false, staticGiven = false;
  // Declared outside the loop because, after the loop, argv[i] is the subcommand.
  size_t i = 1;
  for (; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    std::string value;
    // Help and version only set flags, so parsing goes on and later errors are still reported.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version" || arg == "-v") {
      options.version = true;
    } else if (isOption(arg, "--web-host") || isOption(arg, "--static-host")) {
      const bool web = isOption(arg, "--web-host");
      const std::string_view name = web ? "--web-host" : "--static-host";
      if (!takeValue(argv, i, name, value, error)) return error;
      // An empty result from plainOrigin is taken as a rejected origin. The returned origin is
      // stored, not the raw value.
      std::string origin = plainOrigin(value);
      if (origin.empty())
        return std::string(name) + ": '" + value +
               "' is not an http:// or https:// origin (scheme://host[:port])";
      (web ? options.hosts.web : options.hosts.staticContent) = origin;
      (web ? webGiven : staticGiven) = true;
    } else if (isOption(arg, "--cookies")) {
      if (!takeValue(argv, i, "--cookies", value, error)) return error;
      if (value.empty()) return "--cookies needs a file name";
      options.cookiesFile = value;
    } else if (isOption(arg, "--pace-scale")) {
      if (!takeValue(argv, i, "--pace-scale", value, error)) return error;
      char* end = nullptr;
      // `end` must reach the terminator, so "0.5x" is rejected. isfinite rejects inf and nan, and
      // the range is 0 to 1 inclusive.
      const double scale = std::strtod(value.c_str(), &end);
      if (value.empty() || *end != '\0' || !std::isfinite(scale) || scale < 0 || scale > 1)
        return "--pace-scale: '" + value + "' is not a number from 0 to 1";
      options.paceScale = scale;
    } else if (isOption(arg, "--pace")) {
      if (!takeValue(argv, i, "--pace", value, error)) return error;
      if (value != "service" && value != "careful")
        return "--pace: '" + value + "' is not service or careful";
      options.pace = value == "careful" ? PaceMode::Careful : PaceMode::Service;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option '" + arg + "'";
    } else {
      break;
    }
  }
  // One simulator usually serves both origins.
  if (webGiven && !staticGiven) options.hosts.staticContent = options.hosts.web;
  // Tests the final hosts, whatever their order on the line and including the defaults when no
  // host option was given.
  if (options.paceScale < 1 &&
      !(isLoopbackOrigin(options.hosts.web) && isLoopbackOrigin(options.hosts.staticContent)))
    return "--pace-scale below 1 is only allowed when --web-host and --static-host are both "
           "loopback addresses (127.x.x.x, localhost, [::1]); the service's pacing is kept";
  // With no non-option word, command and args stay as they were.
  if (i < argv.size()) {
    options.command = argv[i];
    options.args.assign(argv.begin() + static_cast<long>(i) + 1, argv.end());
  }
  return {};
}

}  // namespace netdisk::cli
