/*
 * Redirects the settings record's server addresses for one run, from command-line flags and
 * environment variables. Apply() passes each candidate base through UsableBase(), which logs and
 * drops a bad one, and then lets Rebase() swap the front part of the affected addresses. The
 * sources are applied in turn, so a later one overrides an earlier one, and the internet-test host
 * is worked out after the addresses have moved. Flags count only if SetCommandLine() ran before
 * Apply().
 */
#include "app/util/server_settings.h"

#include <cctype>
#include <cstdlib>
#include <optional>

#include "app/util/qb_project_app_settings.h"
#include "engine/platform/platform.h"
#include "engine/core/class_state.h"
#include "engine/core/log.h"
#include "engine/net/transport_policy.h"

namespace Quorbel::Util {
namespace {

ServerSettings::CommandLine& Flags() {
  static ServerSettings::CommandLine flags;
  return flags;
}

const bool registered [[maybe_unused]] = engine::ClassState::Register([] { Flags() = {}; });

// The views point into the string given to Split and are valid only as long as it is.
struct UrlParts {
  std::string_view scheme;     // "http", "https" (as written)
  std::string_view authority;  // "user@host:port"
  std::string_view rest;       // path, query and fragment
};

std::optional<UrlParts> Split(std::string_view url) {
  const size_t colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  UrlParts parts;
  parts.scheme = url.substr(0, colon);
  std::string_view after = url.substr(colon + 3);
  const size_t end = after.find_first_of("/?#");
  parts.authority = after.substr(0, end);
  parts.rest = end == std::string_view::npos ? std::string_view() : after.substr(end);
  return parts;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // tolower is undefined for negative values, which a plain char can hold, hence the casts.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string HostOfAuthority(std::string_view authority) {
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  // An IPv6 host has colons of its own, so the brackets delimit it: "[::1]:8080" gives "::1".
  // Without the closing bracket the host is empty, which CheckBase rejects.
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    return close == std::string_view::npos ? std::string() : std::string(authority.substr(1, close - 1));
  }
  return std::string(authority.substr(0, authority.find(':')));
}

std::string Env(const char* name) { return engine::Platform::Environment(name); }

// One base from one source; a bad one is logged and not used.
std::optional<std::string> UsableBase(const std::string& base, std::string_view source) {
  // Empty means the source was not set, so it is passed over without a log line.
  if (base.empty()) return std::nullopt;
  if (std::string why = ServerSettings::CheckBase(base); !why.empty()) {
    engine::Log::Warning(engine::Format("ServerSettings: {0} is not used: {1}", {source, why}));
    return std::nullopt;
  }
  return base;
}

}  // namespace

void ServerSettings::SetCommandLine(CommandLine flags) { Flags() = std::move(flags); }

const ServerSettings::CommandLine& ServerSettings::commandLine() { return Flags(); }

bool ServerSettings::TestMode() { return Flags().testMode || Env("TIDELET_TEST_MODE") == "1"; }

std::string ServerSettings::CheckBase(std::string_view base) {
  for (char c : base) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return "it holds a space or a control character";
  }
  std::optional<UrlParts> parts = Split(base);
  if (!parts) return "it is not a URL (http://host:port)";
  if (!EqualsNoCase(parts->scheme, "http") && !EqualsNoCase(parts->scheme, "https"))
    return "only http and https are served";
  // Tested before the host, because HostOfAuthority silently strips everything up to the last "@".
  if (parts->authority.find('@') != std::string_view::npos) return "a server base carries no user name or password";
  if (HostOfAuthority(parts->authority).empty()) return "it names no host";
  if (parts->rest.find_first_of("?#") != std::string_view::npos) return "a server base has no query or fragment";
  return "";
}

std::string ServerSettings::Rebase(std::string_view address, std::string_view base) {
  if (address.empty()) return "";
  std::string_view trimmed = base;
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  std::optional<UrlParts> parts = Split(address);
  // An address that is not a URL has no path to keep: it is only the base.
  std::string_view rest = parts ? parts->rest : std::string_view();
  return std::string(trimmed) + std::string(rest);
}

std::string ServerSettings::HostOf(std::string_view url) {
  std::optional<UrlParts> parts = Split(url);
  return parts ? HostOfAuthority(parts->authority) : "";
}

void ServerSettings::Apply(QBProjectAppSettings& record) {
  const CommandLine& flags = Flags();
  bool contentMoved = false;
  auto everything = [&](const std::string& base, std::string_view source) {
    std::optional<std::string> usable = UsableBase(base, source);
    if (!usable) return;
    for (std::string* address : {&record.patcherServerUrl, &record.patcherTestServerUrl, &record.eventLogUrl,
                                 &record.pushServerUrl, &record.moreAppsUrl_googlemarket, &record.moreAppsUrl_amazon})
      *address = Rebase(*address, *usable);
    contentMoved = true;
    engine::Log::Info(engine::Format("ServerSettings: every server at {0} ({1})", {engine::RedactUrl(*usable), source}));
  };
  everything(Env("TIDELET_SERVER"), "TIDELET_SERVER");
  // Runs after the environment's base so that the flag wins when both are set.
  everything(flags.server, "--server");

  // content marks a variable that moves the content server; only such a move, or one of every
  // server, lets the internet-test host be derived below.
  auto one = [&](const char* variable, std::initializer_list<std::string*> addresses, bool content) {
    std::optional<std::string> usable = UsableBase(Env(variable), variable);
    if (!usable) return;
    for (std::string* address : addresses) *address = Rebase(*address, *usable);
    if (content) contentMoved = true;
    engine::Log::Info(engine::Format("ServerSettings: {0} at {1}", {variable, engine::RedactUrl(*usable)}));
  };
  one("TIDELET_CONTENT_SERVER", {&record.patcherServerUrl, &record.moreAppsUrl_googlemarket, &record.moreAppsUrl_amazon},
      true);
  one("TIDELET_TEST_SERVER", {&record.patcherTestServerUrl}, false);
  one("TIDELET_EVENT_LOG_SERVER", {&record.eventLogUrl}, false);
  one("TIDELET_PUSH_SERVER", {&record.pushServerUrl}, false);

  // An explicit name wins, the flag before the variable. If neither is given and the content
  // server has not moved, the record keeps its own host.
  if (!flags.internetTestHost.empty()) {
    record.internetTestHost = flags.internetTestHost;
  } else if (std::string host = Env("TIDELET_INTERNET_TEST_HOST"); !host.empty()) {
    record.internetTestHost = host;
  } else if (contentMoved) {
    // A test server on this machine: the internet test must not depend on a
    // name service being there.
    std::string host = HostOf(record.patcherServerUrl);
    record.internetTestHost = engine::IsLoopbackHost(host) ? "localhost" : host;
  }

  // Can only switch the permission on; a record that already allows plain http keeps doing so.
  if (flags.allowInsecureHttp || Env("TIDELET_ALLOW_INSECURE_HTTP") == "1") record.allowInsecureHttp = true;
}

}  // namespace Quorbel::Util
