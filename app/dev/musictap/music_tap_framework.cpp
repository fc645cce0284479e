/*
 * Runs one stage of singing characters at a time and swaps it for another on request. Awake draws
 * the stage index and looks up the stage's parent and the effect spawner; the base start then has
 * LoadResoures make that stage, and the activity loader calls it again for each step. LoadResoures
 * tears down the old stage before it loads the new template and sound list, then gives each
 * numbered character its entry and the shared list. Destruction is deferred to the end of the
 * frame, so old and new characters coexist for a while and have to be told apart.
 */
#include "app/dev/musictap/music_tap_framework.h"

#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/dev/musictap/music_tap_interactive.h"
#include "app/dev/scene_find.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/component_registry.h"
#include "engine/data/resources.h"
#include "engine/physics/collider_2d.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;
using Util::QBResourceLoader;

namespace {

// The old stage is destroyed at the end of the frame, so its characters are
// still in the scene while the new stage is set up: they are skipped.
bool IsGoing(const engine::GameObject* object) {
  // Destroy is called on the stage's root, so the whole parent chain is checked, not just the
  // character itself.
  for (const engine::Transform* t = object->transform(); t; t = t->parent())
    if (t->gameObject()->IsDestroying()) return true;
  return false;
}

std::vector<MusicTapInteractive*> CharactersInScene() {
  std::vector<MusicTapInteractive*> found;
  if (engine::World* world = engine::World::Current())
    for (engine::Transform* root : world->Roots())
      if (root) root->gameObject()->GetComponentsInChildren(found, true);
  return found;
}

// Accepts the text only when all of it is a number: "12" gives 12, while "1a" leaves a rest and ""
// fails to parse, so both are refused.
bool ParseNumber(std::string_view text, int& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

void MusicTapFramework::RegisterComponent() {
  engine::ComponentRegistry::Add<MusicTapFramework>("MusicTapFramework");
}

std::string MusicTapFramework::StagePath(int index) {
  char number[16];
  // Stages count from 0 but their resources from 1: index 0 gives "01", index 11 gives "12".
  std::snprintf(number, sizeof number, "%02d", index + 1);
  return QBListDataManager::GetResourceContentsPath("prefabs") + number;
}

void MusicTapFramework::Awake() {
  TideletBaseFramework::Awake();
  // Has to be drawn before Start, which loads the stage this index names; with three stages the
  // draw is 0, 1 or 2.
  nSceneIndex = engine::Random::Stream("musictap").Range(0, IncludeContentsCount() - 1);
  engine::Log::Info("music tap: stage " + std::to_string(nSceneIndex + 1) + " of " +
                    std::to_string(IncludeContentsCount()));
  stageTransform = FindInScene("StageRoot");
  if (!stageTransform) engine::Log::Warning("[Exception] music tap: no StageRoot, stages are made at the top");
  effectSpawnController = gameObject()->GetComponentInChildren<EffectSpawnController>(true);
  if (!effectSpawnController) engine::Log::Warning("[Exception] music tap: no effect spawner, taps show no effect");
}

void MusicTapFramework::Start() { TideletBaseFramework::Start(); }

void MusicTapFramework::TouchBeginAction(const engine::Touch& touch) {
  QBBaseFramework::TouchBeginAction(touch);
  engine::Collider2D* collider = hit.collider.get();
  // Stops here for a hit on any interactive, so that effect 1 appears only where nothing
  // interactive was hit.
  if (collider && collider->GetComponent<QBBaseInteractive>()) return;
  if (EffectSpawnController* effects = effectSpawnController.get())
    effects->ShowEffect({curTouchPos.x, curTouchPos.y, -10}, 1);
}

void MusicTapFramework::LoadResoures(int index) {
  if (EffectSpawnController* effects = effectSpawnController.get()) {
    engine::Transform* spawned = effects->transform();
    for (int i = 0; i < spawned->childCount(); ++i) spawned->GetChild(i)->gameObject()->SetActive(false);
  }

  // The order matters: ReleaseObj makes the old singers drop their shares of the sound list, so
  // the reset below can give up the last one before unused assets are unloaded.
  ReleaseObj();
  if (currentSoundList) {
    currentSoundList.reset();
    engine::Resources::UnloadUnusedAssets();
  }

  const std::string path = StagePath(index);
  auto templ = QBResourceLoader::Load<engine::Template>(path + "_interactive");
  currentSoundList = QBResourceLoader::Load<Util::SoundList>(path + "_soundlist");
  CreateObj(templ);
  engine::Log::Info("music tap: stage " + std::to_string(index + 1) + " loaded");

  for (MusicTapInteractive* character : CharactersInScene()) {
    if (IsGoing(character->gameObject())) continue;
    int number = 0;
    if (!ParseNumber(character->gameObject()->name(), number)) {
      engine::Log::Warning("[Exception] music tap: a character's name is not its number: " +
                           character->gameObject()->HierarchyPath());
      continue;
    }
    character->SetUtility(effectSpawnController.get(), currentSoundList);
    // Names count from 1 and entries from 0, so the character "4" plays entry 3.
    character->InitObj(number - 1);
  }
}

void MusicTapFramework::CreateObj(const std::shared_ptr<engine::Template>& templ) {
  if (!templ) return;
  engine::GameObject* root = stageTransform.get();
  currentIntObj = engine::Instantiate(templ, root ? root->transform() : nullptr);
}

void MusicTapFramework::ReleaseObj() {
  if (engine::GameObject* stage = currentIntObj.get()) {
    // Its singers are gone only at the end of the frame: they let go of the
    // sound list now, so that it can be freed before the next stage loads.
    for (MusicTapInteractive* character : stage->GetComponentsInChildren<MusicTapInteractive>(true))
      character->SetUtility(nullptr, nullptr);
    // Out of sight and out of reach of touches at once; gone at the end of the frame.
    stage->SetActive(false);
    engine::Destroy(stage);
  }
  currentIntObj.reset();
}

void RegisterMusicTapComponents() {
  MusicTapFramework::RegisterComponent();
  MusicTapInteractive::RegisterComponent();
}

}  // namespace Quorbel::Dev
