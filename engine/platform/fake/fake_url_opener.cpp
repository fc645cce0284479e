/*
 * Launches nothing: Open runs the URL check and files the URL as opened or refused, while CanOpen
 * looks only at the scheme.
 */
#include "engine/platform/fake/fake_url_opener.h"

#include "engine/core/log.h"

namespace engine {

bool FakeUrlOpener::CanOpen(const std::string& url) {
  std::string scheme = UrlScheme(url);
  return scheme == "http" || scheme == "https" || (!scheme.empty() && handled_.count(scheme) > 0);
}

bool FakeUrlOpener::Open(const std::string& url) {
  std::string reason;
  if (!IsOpenableUrl(url, appSchemes_, &reason)) {
    refused_.push_back(url);
    Log::Warning("open url refused (" + reason + ")");
    return false;
  }
  Log::Info("open url : " + url);
  opened_.push_back(url);
  return true;
}

void FakeUrlOpener::SetHandled(const std::string& scheme, bool handled) {
  // The added colon lets UrlScheme parse a bare scheme as it parses a URL, so the stored key has
  // the form CanOpen looks up.
  std::string s = UrlScheme(scheme + ":");
  if (handled) handled_.insert(s);
  else handled_.erase(s);
}

}  // namespace engine
