// One runner of the race, on "ch_up", "ch_center" (the child's, isPlayer) or
// "ch_bottom". Each counted tap adds to its speed: base 3.5 plus its rate
// times the counted taps. A tap counts only when the runner's touch delay has
// run out since the last counted one. From the tenth counted tap on it runs
// fast ("run_fast", the animator flag "isFast", quicker bubbles) until the
// child stops tapping for a whole 2 s beat. It runs to the finish line, gets
// its place and time from the overlay, and celebrates there.
//
// The character (the mascot, the whale or the crab) is a template made under
// the runner for each race; its first child has the animator with "run",
// "run_fast", "touch" and "idle", and it holds the particle effect
// "run_bubble" and the confetti "fx_confetti".
#pragma once

#include <memory>

#include "app/dev/qb_base_interactive.h"
#include "app/dev/running/running_types.h"
#include "engine/anim/particle_emitter.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/data/template.h"

namespace Quorbel::Dev {

class UIRunning;

class RunningInteractive : public QBBaseInteractive {
 public:
  static constexpr float kBaseSpeed = 3.5f;
  /// Counted taps above which the runner runs fast.
  static constexpr int kFastTouchCount = 9;

  const char* TypeName() const override { return "RunningInteractive"; }
  /// Template fields: those of QBBaseInteractive and "isPlayer".
  void Deserialize(engine::FieldReader& in) override;
  static void RegisterComponent();

  /// One tap.
  void TouchBeginEvent() override;
  void TouchMovedEvent() override {}
  void TouchEndedEvent() override {}

  /// Ready for a race as `type`: start place, counted taps (an opponent
  /// starts with 2 to 5), the character's delay and rate, the delay routine.
  void InitObj(RunningGameCharacterType type);
  /// Makes the character under the runner and finds its parts.
  void SetGameCharacter(const std::shared_ptr<engine::Template>& templ);
  /// One step of `fDeltaTime` seconds of race time.
  void UpdateMove(float fDeltaTime);
  /// Back to the base speed, out of the fast stage.
  void DecreaseSpeed();
  /// At the finish line: "idle", the confetti, and for the child the "goalline" sound.
  void ShowEnding();

  bool IsTouchDelay() const { return isTouchDelay; }
  float GetSpeed() const { return fMoveSpeed; }
  float GetMoveDistance() const { return fMoveDistance; }
  bool IsAlive() const { return isAlive; }

  float fSpeedRate = 0;
  float fMoveSpeedBase = kBaseSpeed;
  float fMoveSpeed = 0;
  bool isPlayer = false;
  bool isAlive = false;
  engine::Ref<engine::GameObject> chObj;
  int nTouchCount = 0;
  int nFastStage = 0;
  float fTouchDelay = 0;
  bool isTouchDelay = false;
  engine::RoutineHandle corTouchDelay;
  float fMoveDistance = 0;
  float fMaxMoveDistance = 0;
  float fTotalMoveTime = 0;
  engine::Vector3 firstPos{};
  engine::Ref<UIRunning> uIRunning;
  engine::Ref<engine::ParticleEmitter> bubbleParticle;
  engine::Ref<engine::GameObject> fxEnding;

  RunningInteractive();

 private:
  engine::Routine CorTouchDelay();
  void SetBubblePace(float startLifetime, float simulationSpeed);
  void PlayContentSound(const char* name) const;
};

}  // namespace Quorbel::Dev
