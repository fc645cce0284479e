// What the web requests may talk to: https always with certificate and host
// name checks; plain http only to loopback hosts unless the process-wide
// allow-insecure-http setting is on. Also the redaction of URLs for logs.
// Depends on nothing else of the engine.
#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Lets plain http reach hosts other than loopback (off by default). Process-wide.
void AllowInsecureHttp(bool allow);
bool IsInsecureHttpAllowed();

/// True for "localhost", 127.0.0.0/8 and ::1 (brackets allowed), the forms a
/// URL's host takes once parsed. Host names are compared without case.
bool IsLoopbackHost(std::string_view host);

/// Why a request to `url` may not be made, or "" when it may. Refuses URLs
/// that do not parse, schemes other than http and https, and plain http to a
/// host that is not loopback while insecure http is not allowed.
std::string TransportRefusal(const std::string& url);

/// The URL for a log line: user info and the values of query parameters whose
/// names look secret (key, token, password, secret, sig, auth) become "***".
std::string RedactUrl(std::string_view url);

}  // namespace engine
