/*
 * Moves the character and turns trigger contacts into gauge changes. A step locks out further
 * steps until its tween completes. A catch reads the kind from the object's name, plays its
 * feedback, writes the shared gauge that BreadFramework checks on its next tick, and then takes
 * the bread out of play.
 */
#include "app/dev/bread/bread_player_interactive.h"

#include <algorithm>
#include <string>

#include "app/dev/bread/bread_framework.h"
#include "app/dev/bread/bread_sound_index.h"
#include "app/dev/qb_base_framework.h"
#include "engine/anim/tween.h"
#include "engine/core/game_object.h"
#include "engine/data/component_registry.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"

namespace Quorbel::Dev {

void BreadPlayerInteractive::RegisterComponent() {
  engine::ComponentRegistry::Add<BreadPlayerInteractive>("BreadPlayerInteractive");
}

void BreadPlayerInteractive::Awake() {
  QBBaseInteractive::Awake();
  if (transform()->childCount() > 0) aniPlayer = transform()->GetChild(0)->gameObject()->GetComponent<engine::Animator>();
  if (engine::Transform* sweet = transform()->Find("effect/fx_sweet")) badEffect = sweet->gameObject();
  if (engine::Transform* big = transform()->Find("effect/fx_big")) happyEffect = big->gameObject();
  if (badEffect) badEffect->SetActive(false);
  if (happyEffect) happyEffect->SetActive(false);
}

void BreadPlayerInteractive::PlaySound(int index) const {
  if (_soundList) _soundList->PlaySound(index);
}

void BreadPlayerInteractive::PlayPose(std::string_view state) {
  if (aniPlayer) aniPlayer->Play(state);
}

void BreadPlayerInteractive::MovePlayer() {
  if (!isMovable) return;
  engine::Vector3 at = transform()->position();
  // A touch exactly at the character's x counts as right. From 0 a touch at -1 gives -2; from 4 a
  // touch at 6 gives 6, clamped back to 4, and that step still takes its full time and plays its
  // sound.
  const float direction = QBBaseFramework::curTouchPos.x >= at.x ? kStepDistance : -kStepDistance;
  const float target = std::clamp(at.x + direction, kMinX, kMaxX);
  isMovable = false;
  PlaySound(ToIndex(BreadSoundIndex::Move));
  // The callback holds a reference because the character may be gone when the tween ends.
  engine::Tween::MoveX(transform(), target, kStepSeconds).OnComplete([self = engine::Ref<BreadPlayerInteractive>(this)] {
    if (self) self->isMovable = true;
  });
}

// Looks for the kind anywhere in the name, so extra text around the template name does no harm;
// the first match wins.
float BreadPlayerInteractive::GainOf(std::string_view name) {
  if (name.find("normal") != std::string_view::npos) return fNormalPlusGage;
  if (name.find("special") != std::string_view::npos) return fNormalPlusGage * 3;
  if (name.find("minus") != std::string_view::npos) return -fNormalPlusGage;
  return 0;
}

void BreadPlayerInteractive::OnTriggerEnter2D(engine::Collider2D& other) {
  engine::GameObject* caught = other.gameObject();
  // The touch area is a collider too and would otherwise be shrunk and switched off like a bread.
  if (!caught || caught->name() == "TouchArea") return;

  const std::string& name = caught->name();
  if (name.find("normal") != std::string::npos) {
    PlayPose("happy");
    PlaySound(ToIndex(BreadSoundIndex::NormalBread));
  } else if (name.find("special") != std::string::npos) {
    PlayPose("happy");
    PlaySound(ToIndex(BreadSoundIndex::BigBread));
    ShowEffect(happyEffect.get());
  } else if (name.find("minus") != std::string::npos) {
    PlayPose("unhappy");
    PlaySound(ToIndex(BreadSoundIndex::BrunBread));
    ShowEffect(badEffect.get());
  }
  // An unknown name adds 0, yet the object is still taken out of play below.
  BreadFramework::fBreadGage(BreadFramework::fBreadGage() + GainOf(name));

  engine::Rigidbody2D* body = other.attachedRigidbody();
  // Disabled before the shrinking starts, so that the same bread cannot be counted twice.
  other.SetEnabled(false);
  if (body) body->Sleep();
  engine::Transform* shrinking = caught->transform();
  engine::Tween::Scale(shrinking, shrinking->localScale() * kCatchScale, kCatchSeconds)
      .OnComplete([gone = engine::Ref<engine::GameObject>(caught)] {
        // Only hidden here; the spawner's life routine destroys it later.
        if (gone) gone->SetActive(false);
      });
}

void BreadPlayerInteractive::ShowEffect(engine::GameObject* effect) {
  // The active flag doubles as the running mark, so one effect never has two hide routines.
  if (!effect || effect->activeSelf()) return;
  effect->SetActive(true);
  StartRoutine(CorShowEffect(effect), "CorShowEffect");
}

engine::Routine BreadPlayerInteractive::CorShowEffect(engine::Ref<engine::GameObject> effect) {
  co_await engine::Seconds(kEffectSeconds);
  if (effect) effect->SetActive(false);
}

}  // namespace Quorbel::Dev
