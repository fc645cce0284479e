// A headless engine with the animation system installed, a temporary asset
// folder, and short ways to build the controllers the animation tests play.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "tests/support/engine_harness.h"

namespace engine::testing {

// Gives each animation test its own resource folder and a running animation system. SetUp makes a
// folder under the harness's data directory the only resource root, then registers the data
// loaders and the animation components before installing the system on the engine. From there a
// test has two routes: Write puts files in that folder for Resources to load, while Controller and
// Animated work from objects in memory. TearDown clears Resources, which is reached through static
// calls and not owned by the fixture.
class AnimTest : public EngineTest {
 protected:
  std::filesystem::path assets;

  void SetUp() override {
    assets = harness.dataDir() / "assets";
    std::filesystem::create_directories(assets);
    InstallDataLoaders();
    RegisterAnimComponents();
    Resources::SetRoots({assets.string()});
    Animation::Install(engine());
  }
  void TearDown() override { Resources::Clear(); }

  void Write(const std::string& relative, const std::string& text) {
    auto p = assets / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    // The temporary stream above is closed at the end of its statement, so the text is already in
    // the file when Resources looks again.
    Resources::Refresh();
  }

  static std::shared_ptr<AnimatorController> Controller(const std::string& json) {
    auto c = AnimatorController::FromJson(json, "test.controller.json");
    EXPECT_NE(c, nullptr) << json;
    return c;
  }

  /// An object with an animator playing `controller`.
  static Animator* Animated(const char* name, std::shared_ptr<AnimatorController> controller,
                            Transform* parent = nullptr) {
    GameObject* o = GameObject::Create(name, parent);
    auto* a = o->AddComponent<Animator>();
    a->SetController(std::move(controller));
    return a;
  }

  float StateTime(const Animator& a) { return a.GetCurrentAnimatorStateInfo(0).normalizedTime; }
};

}  // namespace engine::testing
