// The title scene ("SplashScene"): the cover in the device language, the
// menu music, the app-start count, the account module, the title voice, and
// the start-up patch; then, after at least three more seconds when the patch
// was quick, the permission notice on Korean devices or the main menu.
//
// Sits on an object of the title scene whose scene also holds the object
// "title" with the cover's Image.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace Quorbel::Dev {

class TitleScene : public engine::Component {
 public:
  static constexpr const char* kCoverPath = "titlescene/images/cover";
  static constexpr const char* kVoicePath = "titlescene/sounds/voice_title";
  static constexpr const char* kAppOpenCountKey = "app_open_count";
  /// A patch quicker than this is followed by a further wait of as long.
  static constexpr float kMinimumPatchSeconds = 3.0f;

  const char* TypeName() const override { return "TitleScene"; }

  /// The project-start routine: the patch, the minimum display time, then
  /// the permission notice or the menu.
  engine::Routine CorInitProject();

  /// Replaces the start-up patch (tests); an empty function restores
  /// QBPatcherModule::QBPatchInit. Reset with the class-wide state.
  static void SetPatchRoutine(std::function<engine::Routine()> patch);

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace Quorbel::Dev
