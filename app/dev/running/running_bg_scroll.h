// One background strip of the running race: its children are panels laid
// side by side in the world, the last one's local x being the strip's length.
// The follow camera moves over them; each time the race has advanced the
// strip's length plus 6 units, the panel left behind is moved ahead by twice
// the length, so the strip never runs out in front of the camera.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Quorbel::Dev {

class RunningBGScroll : public engine::Component {
 public:
  const char* TypeName() const override { return "RunningBGScroll"; }
  static void RegisterComponent();

  /// Reads the screen's right edge and the strip's length, and shifts every
  /// panel left by that edge.
  void Awake() override;

  /// The next panel to move is the first.
  void Init();
  /// Moves a panel ahead when due, then counts `move` units of the race.
  void UpdateMove(float move);

  float fScreenXOffset = 0;
  float fMoveDistance = 0;
  float fMaxMoveDistance = 0;
  int nCurrentVisableBGIndex = 0;
  std::vector<engine::Ref<engine::GameObject>> lstScrollObj;
};

}  // namespace Quorbel::Dev
