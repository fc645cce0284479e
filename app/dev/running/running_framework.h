// Running race: the child picks a runner (the mascot, the whale or the crab)
// on the selection screen and presses start; after a countdown each tap
// speeds the child's runner up, and the two other characters race in the
// other lanes, speeding up now and then by chance. The finish line is 87.5
// units away; each runner that crosses it gets a medal for its place and a
// time in whole seconds. When all three are in, the common ending plays, then
// the score board and the replay button.
//
// The race runs on fixed steps, each advancing by the smoothed frame time.
// Every draw (the rocks, the lanes of the opponents, their taps) comes from
// the random stream "running", so a scripted race replays exactly with a seed.
//
// The scene objects it relies on come with the "activity" template: the
// runners "ch_up", "ch_center" and "ch_bottom", the background strips, the
// rocks under "bg_front_rock_group", "start_numbers", "TutorialRoot" and the
// effect spawner; the overlay "running_ui" (UIRunning) holds the selection
// screen and the score board.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "app/dev/effect_spawn_controller.h"
#include "app/dev/running/running_types.h"
#include "app/dev/tidelet_base_framework.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/data/template.h"

namespace Quorbel::Dev {

class RunningBGScroll;
class RunningInteractive;
class UIRunning;

class RunningFramework : public TideletBaseFramework {
 public:
  /// The finish distance of every runner made after it is set.
  static float fMaxMoveDistance;
  /// Where the follow camera starts following, units of the child's distance.
  static constexpr float kCameraLead = 4.0f;

  const char* TypeName() const override { return "RunningFramework"; }
  static void RegisterComponent();

  /// Base creation, the strips, the rocks dressed, the runners and cameras
  /// found, one touch at a time.
  void Awake() override;
  /// Finds the overlay, then the base start.
  void Start() override;
  /// Every touch marks input; during the race it is a tap of the child's
  /// runner, with two sparkles where the finger is while the tap counts.
  void TouchBeginAction(const engine::Touch& touch) override;

  /// The three character templates, then the life cycle.
  void InitGame() override;
  /// The selection screen, the runners dressed, the countdown.
  engine::Routine CorGameFirstLogic() override;
  /// The race, until the overlay reports all three in.
  engine::Routine CorGameLogic() override;
  /// The score board and the replay button.
  engine::Routine CorGameEnding() override;

  void SetGameState(RunnigGameState state) { gameState = state; }
  /// The child's pick; the two others race in random lanes.
  void SetPlayerCharacter(RunningGameCharacterType type);
  engine::Routine CorTutorial();
  /// Every 2 s: no touch in that beat drops the child's runner to its base speed.
  engine::Routine CorDecreaseSpeed();

  /// The first component of type T in the scene, inactive objects too.
  template <class T>
  static T* FindInSceneOfType() {
    if (engine::World* world = engine::World::Current())
      for (engine::Transform* root : world->Roots())
        if (root)
          if (T* found = root->gameObject()->GetComponentInChildren<T>(true)) return found;
    return nullptr;
  }

  RunnigGameState gameState = RunnigGameState::CharacterSelect;
  engine::Ref<RunningInteractive> player;
  float fPlayerSpeed = 3.5f;
  std::vector<engine::Ref<RunningInteractive>> lstCharacter;
  std::array<std::shared_ptr<engine::Template>, kRunningCharacterCount> lstPreLoadCharacter;
  std::vector<RunningGameCharacterType> lstCharacterTypes;
  std::vector<engine::Ref<RunningBGScroll>> lstBGScroll;
  std::vector<engine::Ref<engine::GameObject>> lstRocks;
  engine::Ref<engine::GameObject> traceCamera;
  engine::Ref<UIRunning> uIRunning;
  engine::Ref<EffectSpawnController> effectSpawnController;
  engine::Ref<engine::GameObject> turtorialRoot;
  bool isTouchInput = false;

 private:
  void DressRocks();
  void SeeTheRaceThroughTheFollowCamera();
  void DressRunner(RunningInteractive* runner, RunningGameCharacterType type);
  static const bool registered;
};

/// Registers the race's components (RunningFramework, RunningInteractive,
/// UIRunning, RunningBGScroll).
void RegisterRunningComponents();

}  // namespace Quorbel::Dev
