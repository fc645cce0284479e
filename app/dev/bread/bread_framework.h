// Bread catch: the activity controller. A character stands in one of five
// lanes at the bottom of the play field, bread falls in the lanes, and each
// tap steps the character one lane toward the tap. Catches fill a gauge that
// drains every second; play stops when a check finds it empty (bad ending) or
// over full (happy ending). The fall speed rises as play goes on.
//
// The activity's objects come from two templates of the content's "prefabs"
// folder: "activity" (this controller, "BreadSpawn", "TutorialRoot", the
// character, the touch area, "BreadEnding") and "bread_ui" (UIBread).
//
// Depends on the activity base (TideletBaseFramework), app/util (resource
// paths, the sound list, the first-run flag), engine/physics (the bread's
// bodies) and engine/anim (the tutorial's animators).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/dev/tidelet_base_framework.h"
#include "app/util/sound_list.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/data/template.h"

namespace Quorbel::Dev {

class BreadPlayerInteractive;
class UIBread;

class BreadFramework : public TideletBaseFramework {
 public:
  /// The gauge's full value: play goes on while the gauge is at most this.
  static constexpr float fStartGage = 120.0f;
  /// Taken from the gauge on each tick.
  static constexpr float fDecreaseGage = 1.5f;
  /// One tick of the drain and of the spawner, seconds.
  static constexpr float fDecreaseTime = 1.0f;
  /// Chance that a lane gets a bread on a spawn tick (applied as a roll of 1..99).
  static constexpr float fSpawnRate = 0.3f;
  /// Where each play-through starts the gauge: half full.
  static constexpr float kGageAtStart = 60.0f;
  /// Seconds a created bread lives, caught or not.
  static constexpr float kBreadLifeSeconds = 7.0f;
  /// Tutorial seconds before it closes by itself.
  static constexpr float kTutorialSeconds = 5.0f;
  /// Checks of the play loop between two rises of the fall factor, and the rise.
  static constexpr int kBlanceChecks = 10;
  static constexpr float kBlanceStep = 0.2f;
  /// Lanes: lane i lies at x = kLaneStep * i + kFirstLaneX.
  static constexpr int kLaneCount = 5;
  static constexpr float kFirstLaneX = -4.0f;
  static constexpr float kLaneStep = 2.0f;

  const char* TypeName() const override { return "BreadFramework"; }
  static void RegisterComponent();

  /// The gauge. Not clamped: a minus bread can take it below 0 and catches
  /// above fStartGage between two ticks.
  static float fBreadGage() { return _fBreadGage; }
  /// Stores the gauge under the lock and moves the slider to value / fStartGage.
  static void fBreadGage(float value);

  /// Integer draws from min to max, both included, from the random stream
  /// "bread". Tests replace it to fix the spawner's draws; an empty function
  /// goes back to the stream.
  using RandomRange = std::function<int(int min, int max)>;
  static void SetRandomSource(RandomRange source);
  static int Range(int min, int max);

  /// Base creation, one finger, the bread templates, the scene objects, the sound list.
  void Awake() override;
  /// Base start (music, InitGame), then the overlay.
  void Start() override;

  /// Clears the touch ban, gauge to 60, hands the sounds over, starts the life cycle.
  void InitGame() override;
  /// The tutorial on the content's first run; removed at once on later runs.
  engine::Routine CorGameFirstLogic() override;
  /// The play: drains once a second until a check finds the gauge out of (0, 120].
  engine::Routine CorGameLogic() override;
  /// Hides the character and the gauge, shows the happy or the bad ending.
  engine::Routine CorGameEnding() override;

  /// One spawn attempt in a lane: two draws (template, roll), a third for the
  /// fall speed when the roll spawns.
  void SpawnBread(int index);
  /// Every second while play runs: one attempt per lane, lanes 0 to 4.
  engine::Routine CorSpawnBread();
  /// Destroys the bread kBreadLifeSeconds after its creation.
  engine::Routine CorSpawnBreadLife(engine::Ref<engine::GameObject> bread);

  engine::Ref<UIBread> uiBread;
  engine::RoutineHandle corSpawnBread;
  bool isRunGame = false;
  engine::Ref<engine::GameObject> spawnBreadRoot;
  /// "normal" three times, "special" twice, "minus" once.
  std::vector<std::shared_ptr<engine::Template>> lstBread;
  /// The fall-speed factor.
  float fBlanceRate = 1.0f;
  engine::Ref<engine::GameObject> turtorialRoot;
  engine::Ref<BreadPlayerInteractive> player;
  std::shared_ptr<Util::SoundList> _soundList;

 private:
  void PlaySound(int index) const;
  static void RemoveTutorial(engine::GameObject* root);

  static std::mutex _syncBreadGae;
  static float _fBreadGage;
  static const bool registered;
};

/// Registers bread catch's components (BreadFramework, BreadPlayerInteractive,
/// BreadInteractive, UIBread, BreadPreview) with the component registry.
void RegisterBreadComponents();

}  // namespace Quorbel::Dev
