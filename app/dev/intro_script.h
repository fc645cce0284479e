// The intro scene: plays the brand's clip full screen (the landscape or the
// portrait cut, in the device language) while the title scene loads in the
// background, then on the very first run asks for the policy consent, and
// switches to the title as soon as both are done. A missing clip is logged
// and skipped.
//
// Sits on the intro scene's video object, beside its VideoPlayer and the
// RawImage the picture goes to. Template fields: "skipIntro", "nextSceneName".
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class AsyncOperation;
class FieldReader;
class VideoClip;
class VideoPlayer;
}  // namespace engine

namespace Quorbel::Dev {

class IntroScript : public engine::Component {
 public:
  static constexpr const char* Video_root = "Intro/Videos/";
  static constexpr const char* landscape_folder = "Landscape/";
  static constexpr const char* portrait_folder = "Portrait/";
  static constexpr const char* introName = "1560x720";
  static constexpr const char* kPolicyAgreeKey = "policy_agree";

  const char* TypeName() const override { return "IntroScript"; }
  void Deserialize(engine::FieldReader& in) override;

  bool skipIntro = false;
  std::string nextSceneName = "SplashScene";
  /// Set when the path is built: the screen is wider than tall.
  bool isLandscape = true;
  std::shared_ptr<engine::VideoClip> introClip;
  engine::Ref<engine::VideoPlayer> videoPlayer;
  std::shared_ptr<engine::AsyncOperation> sceneAsync;
  /// True until the policy popup reports acceptance.
  bool isWaitPolicyAgree = true;

  /// Loads nextSceneName at once.
  void GoNextSceneImmediately();
  /// Whether the screen is wider than tall.
  static bool CheckScreenOrientation();
  /// "Intro/Videos/" + "Landscape/" or "Portrait/" + "1560x720".
  static std::string VideoPath(bool landscape);

  /// The play routine: prepare, play to the end, the camera colour, the
  /// consent on the first run, then the switch to the next scene.
  engine::Routine PlayVideo();
  /// Lets the background load activate once it has reached 0.9.
  engine::Routine CorSceneSwitch();

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace Quorbel::Dev
