// Templates and scene files: the same object format, built into scene objects,
// run and drawn for a few frames. An input with an "objects" list is loaded as
// a scene, anything else as a template that may name itself ("fuzz/self").
#include <filesystem>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "fuzz/support/fuzz_runtime.h"
#include "fuzz/support/fuzz_support.h"

#ifdef FUZZ_WITH_APP_COMPONENTS
#include "app/app_components.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool setUp = [] {
    fuzz::HeadlessRuntime({"fuzz/self.json", "scenes/fuzz.json"});
#ifdef FUZZ_WITH_APP_COMPONENTS
    Quorbel::RegisterAppComponents();
#endif
    engine::SceneManager::RegisterScene("fuzz_empty", [] {});
    return true;
  }();
  (void)setUp;
  const std::string_view text = fuzz::Text(data, size);
  if (text.find("\"objects\"") != std::string_view::npos) {
    fuzz::WriteTemp("assets/scenes/fuzz.json", text);
    engine::SceneManager::LoadScene("fuzz");
    fuzz::StepFrames(3);
    engine::SceneManager::LoadScene("fuzz_empty");
    fuzz::StepFrames(1);
  } else {
    const std::filesystem::path file = fuzz::WriteTemp("assets/fuzz/self.json", text);
    if (auto templ = engine::Template::FromFile(file.string())) {
      engine::GameObject* root = engine::Instantiate(templ);
      fuzz::StepFrames(3);
      if (root && root->IsAlive()) engine::DestroyImmediate(root);
      fuzz::StepFrames(1);
    }
  }
  engine::Resources::UnloadUnusedAssets();
  return 0;
}
