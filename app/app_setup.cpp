#include "app/app_setup.h"

#include <cstdlib>
#include <sstream>

#include "app/util/qb_project_app_settings.h"
#include "app/util/qb_setting_app_infomation.h"
#include "app/util/server_settings.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/net/transport_policy.h"
#include "engine/platform/platform.h"
#include "engine/render/scene/render_context.h"

#ifndef TIDELET_SOURCE_ASSETS
#define TIDELET_SOURCE_ASSETS "assets"
#endif
#ifndef TIDELET_BUILD_ASSETS
#define TIDELET_BUILD_ASSETS "build/assets"
#endif

namespace Quorbel {

std::vector<std::string> DefaultAssetRoots() {
  std::vector<std::string> roots;
  if (const char* env = std::getenv("TIDELET_ASSETS"); env && *env) {
    std::stringstream ss(env);
    std::string part;
    while (std::getline(ss, part, ':'))
      if (!part.empty()) roots.push_back(part);
    return roots;
  }
  return {TIDELET_SOURCE_ASSETS, TIDELET_BUILD_ASSETS};
}

void SetUpApp(engine::Runtime& runtime, const AppOptions& options) {
  // The command line overrides the locale's facts.
  if (!options.language.empty()) engine::Platform::Device().SetLanguageCode(options.language);
  if (!options.country.empty()) engine::Platform::Device().SetCountryCode(options.country);
  engine::RenderContext::SetDefaultLanguage(engine::Application::systemLanguageCode());
}

std::string FirstScene() { return "Start"; }

}  // namespace Quorbel
