// Bread catch's character: steps one lane toward the last touch point, and
// catches bread on trigger contacts (the bread's template name, kept in the
// created bread's name, decides the gain, the pose, the sound and the effect).
// A touch on the character itself moves nothing: the touch area does that.
#pragma once

#include <memory>
#include <string_view>

#include "app/dev/qb_base_interactive.h"
#include "app/util/sound_list.h"
#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Quorbel::Dev {

class BreadPlayerInteractive : public QBBaseInteractive {
 public:
  /// Gauge gain of a normal bread; a special one gives three times it, a minus one takes it away.
  static constexpr float fNormalPlusGage = 3.0f;
  /// One step: lane to lane, over this long.
  static constexpr float kStepDistance = 2.0f;
  static constexpr float kStepSeconds = 0.2f;
  static constexpr float kMinX = -4.0f;
  static constexpr float kMaxX = 4.0f;
  /// How long an effect shows.
  static constexpr float kEffectSeconds = 1.0f;
  /// A caught bread shrinks to this share of its scale over kCatchSeconds, then goes.
  static constexpr float kCatchScale = 0.2f;
  static constexpr float kCatchSeconds = 0.2f;

  const char* TypeName() const override { return "BreadPlayerInteractive"; }
  static void RegisterComponent();

  /// The animator of the first child, the two effects (hidden).
  void Awake() override;

  void TouchBeginEvent() override {}
  void TouchMovedEvent() override {}
  void TouchEndedEvent() override {}

  /// One step toward curTouchPos (right when the touch is at the character's
  /// x); ignored while a step is under way.
  void MovePlayer();
  void SetUtility(std::shared_ptr<Util::SoundList> soundList) { _soundList = std::move(soundList); }

  void OnTriggerEnter2D(engine::Collider2D& other) override;

  /// Gain of a caught object by its name: +3 "normal", +9 "special", -3 "minus", else 0.
  static float GainOf(std::string_view name);

  bool isMovable = true;
  engine::Ref<engine::Animator> aniPlayer;
  std::shared_ptr<Util::SoundList> _soundList;
  engine::Ref<engine::GameObject> badEffect;
  engine::Ref<engine::GameObject> happyEffect;

 private:
  void PlaySound(int index) const;
  void PlayPose(std::string_view state);
  /// Shows an effect for kEffectSeconds; one already showing is not extended.
  void ShowEffect(engine::GameObject* effect);
  engine::Routine CorShowEffect(engine::Ref<engine::GameObject> effect);
};

}  // namespace Quorbel::Dev
