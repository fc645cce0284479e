#include "app/dev/effect_spawn_controller.h"

#include <cstdio>

#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"

namespace Quorbel::Dev {

void EffectSpawnController::Deserialize(engine::FieldReader& in) { in.Read("lstEffectIndex", lstEffectIndex); }

void EffectSpawnController::RegisterComponent() {
  engine::ComponentRegistry::Add<EffectSpawnController>("EffectSpawnController");
}

std::string EffectSpawnController::EffectPath(int k) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", k);
  return Util::QBListDataManager::GetResourceCommonBasePath("prefabs") + "fx_" + digits;
}

void EffectSpawnController::Awake() {
  lstEffect.clear();
  lstEffect.reserve(lstEffectIndex.size());
  // Loaded once here so that spawning makes no resource look-ups; a missing
  // one keeps its place as none, so the positions still match lstEffectIndex.
  for (int k : lstEffectIndex) lstEffect.push_back(Util::QBResourceLoader::Load<engine::Template>(EffectPath(k)));
}

void EffectSpawnController::ShowEffect(engine::Vector3 pos, int index) {
  if (index < 0 || index >= static_cast<int>(lstEffect.size())) {
    engine::Log::Error(engine::Format("[Effect] index {0} is outside the {1} preloaded effects",
                                      {std::to_string(index), std::to_string(lstEffect.size())}));
    return;
  }
  const std::shared_ptr<engine::Template>& templ = lstEffect[static_cast<size_t>(index)];
  if (!templ) return;  // its load was logged at creation
  engine::GameObject* effect = engine::Instantiate(templ, pos, transform());
  if (!effect) return;
  effect->transform()->SetEulerAngles({});
  StartRoutine(CorRemoveEffect(effect), "CorRemoveEffect");
}

engine::Routine EffectSpawnController::CorRemoveEffect(engine::Ref<engine::GameObject> effect) {
  engine::Ref<engine::Animator> animator = effect->GetComponentInChildren<engine::Animator>(true);
  if (!animator) {
    // Nothing tells when it has played: it goes as if it had been switched off.
    engine::Log::Warning("[Effect] " + effect->name() + " has no animator; it is removed at once");
  }
  while (animator && effect && effect->activeSelf() &&
         animator->GetCurrentAnimatorStateInfo(0).normalizedTime <= 1.0f)
    co_await engine::NextFrame();
  co_await engine::EndOfFrame();
  if (effect) engine::Destroy(effect.get(), 0.2f);
}

}  // namespace Quorbel::Dev
