#include "app/app_setup.h"

#include <cstdlib>
#include <sstream>

#include "engine/core/application.h"
#include "engine/core/log.h"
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
  if (!options.language.empty()) {
    engine::Application::SetSystemLanguageCode(options.language);
    engine::RenderContext::SetDefaultLanguage(options.language);
  }
  if (!options.country.empty()) engine::Application::SetSystemCountryCode(options.country);
}

std::string FirstScene() { return "Start"; }

}  // namespace Quorbel
