// The running race's overlay ("running_ui"): the selection screen with its
// three character cards and the start button (disabled and grey until a card
// is picked), the score board whose rows follow the lanes (up, centre,
// bottom) with a medal and a time each, and the replay button.
#pragma once

#include <string>
#include <vector>

#include "app/dev/running/running_types.h"
#include "app/dev/ui_activity_base.h"
#include "engine/core/object.h"

namespace engine::ui {
class Button;
}

namespace Quorbel::Dev {

class RunningFramework;

class UIRunning : public UIActivityBase {
 public:
  const char* TypeName() const override { return "UIRunning"; }
  static void RegisterComponent();

  /// The base set-up (which calls InitUI), then the replay button, hidden.
  void Awake() override;
  /// Base set-up, then the framework, start button, selection screen, score
  /// board and cards.
  void InitUI() override;

  void SendGameStartSignal();
  void SendSelectCharacterSignal(engine::GameObject* card, RunningGameCharacterType type);
  /// A runner crossed the line: its lane's row gets the next medal and a time
  /// above every time shown before; the third one ends the race.
  void ReciveRankSignal(const std::string& lineName, float fTime);
  /// The "score" sound, the score board and the replay button.
  void ReciveEndGame();

  /// The time shown for a runner: its whole seconds, raised above the time
  /// shown before it when they would not rise.
  static int RankTime(float fTime, int nPreRankTime);

  engine::Ref<RunningFramework> runningFramework;
  engine::Ref<engine::ui::Button> btnStart;
  engine::Ref<engine::GameObject> selectDim;
  engine::Ref<engine::GameObject> selectRoot;
  engine::Ref<engine::GameObject> scoreRoot;
  engine::Ref<engine::ui::Button> btnReplay;
  std::vector<engine::Ref<engine::GameObject>> lstSelectCard;
  int nEndCount = 0;
  int nPreRankTime = 0;

 private:
  void SetStartEnabled(bool enabled);
  void ShowRowFace(engine::Transform* row, const std::string& lineName);
};

}  // namespace Quorbel::Dev
