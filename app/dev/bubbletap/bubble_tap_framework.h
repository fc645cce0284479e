// Bubble tap: the activity controller. For 15 seconds bubbles rise from a
// row of spawn points; every pop counts one. When spawning has stopped and the
// last bubble has gone, a new best count is stored; after the common ending
// a score bubble rises with the result, and the replay button pops it and
// reloads the activity.
//
// The activity's objects come from the content's templates: "activity" (this
// controller and its BubbleSpawnController), "bubbletap_ui" (UIBubbleTap and
// "btn_replay"), "score_root" (the score bubble, made by InitGame) and the
// bubbles "bubble_01" ... "bubble_08".
#pragma once

#include <mutex>

#include "app/dev/tidelet_base_framework.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"

namespace Quorbel::Dev {

class BubbleSpawnController;

class BubbleTapFramework : public TideletBaseFramework {
 public:
  /// The stored best pop count.
  static constexpr const char* kRankKey = "game_bubble_rank_popupbubble";
  /// How long bubbles are spawned.
  static constexpr float fRunTimeSeconds = 15.0f;

  const char* TypeName() const override { return "BubbleTapFramework"; }
  static void RegisterComponent();

  /// Pops in this game; the set updates the score on screen.
  static int nPopBubbleCount();
  static void nPopBubbleCount(int value);
  static int nMaxRankPopBubbleCount();
  static void nMaxRankPopBubbleCount(int value);

  /// Base creation, then finds the spawn controller.
  void Awake() override;
  /// Binds "btn_replay", then the base start (music, InitGame).
  void Start() override;

  /// A fresh score object, the score panel on, the count at 0, the best read back.
  void InitGame() override;
  /// 15 s of spawning, then waits for the last bubble and stores a new best.
  engine::Routine CorGameLogic() override;
  /// The score bubble rises with the count; the replay button 2 s later.
  engine::Routine CorGameEnding() override;

  /// The replay button: one replay at a time.
  void GameReplay();
  engine::Routine CorReplay();

  engine::Ref<BubbleSpawnController> _bubbleSpawnController;
  engine::Ref<engine::ui::Button> btnReplay;
  engine::RoutineHandle corReplay;
  engine::Ref<engine::GameObject> scoreObj;
  engine::Ref<engine::GameObject> bigBubbleScore;
  engine::Ref<engine::GameObject> scoreBubble;

 private:
  void ShowReplayButton(bool show);

  static std::mutex _syncBubbleCount;
  static int _nPopBubbleCount;
  static int _nMaxRankPopBubbleCount;
  static const bool registered;
};

/// Registers bubble tap's components (BubbleTapFramework, BubbleSpawnController,
/// BubbleTapInteractive, UIBubbleTap, BubbleSoundPlayer).
void RegisterBubbleTapComponents();

}  // namespace Quorbel::Dev
