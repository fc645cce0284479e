// Owns every change of scene after start-up: loads the next scene in the
// background behind the loading screen with touches banned, stops the music
// before a game or video scene, answers the back key (close a popup, go back
// one level, or leave the app from the menu after a second press), and every
// few seconds frees the resources nothing refers to any more. A singleton on
// an object of its own that survives scene loads, so a load started from a
// scene that is being replaced runs to its end.
//
// Also here: QBSceneLinkButton, the button of a placeholder scene that asks
// the controller for a scene, and RegisterSceneFlowComponents().
//
// Depends on engine/core (scenes, routines, time), engine/data (templates,
// resources, localisation), engine/input (the back key), engine/platform
// (toasts, modal dialogs), engine/ui (the loading screen's canvas, buttons)
// and app/util (resource paths, sound manager, popup stack).
#pragma once

#include <memory>
#include <string>

#include "app/util/scene_singleton.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class AsyncOperation;
class FieldReader;
}  // namespace engine

namespace Quorbel::Dev {

class QBSceneController : public Util::SceneSingleton<QBSceneController> {
 public:
  /// Seconds between two passes of the resource release.
  static constexpr float fReleasResTimeRate = 3.0f;
  /// Seconds in which a second back press on the menu quits.
  static constexpr double kExitWindowSeconds = 2.0;
  /// The shortest time the loading screen shows when a load is quick.
  static constexpr float kMinLoadingSeconds = 1.0f;

  const char* TypeName() const override { return "QBSceneController"; }

  /// The singleton base's step, the back-key and release routines, and the
  /// loading screen (made once, kept inactive).
  void Awake() override;
  void OnDestroy() override;

  /// True from the start of a load until the new scene may activate.
  static bool isLoading() { return _isLoading; }

  /// Starts loading a scene behind the loading screen; dropped silently while
  /// another load is under way.
  static void LoadingScene(const std::string& sceneName);
  /// The activity scene for a content identifier ("bread"), music stopped.
  static void LoadingGameScene(const std::string& contentsName);
  /// The video player for the video at `index`, music stopped.
  static void LoadingVideoScene(int index);
  /// The video zone, music stopped.
  static void LoadingVideoZoneScene();
  /// The main menu; its music is left playing.
  static void LoadingMainScene();
  /// One level back from the active scene: the video player goes to the video
  /// zone, the more-apps scene to the menu (sounds kept), any other scene to
  /// the menu (sounds stopped).
  static void OnBack();

  /// The load itself, on the controller's object.
  engine::Routine CorLoadingScene(std::string sceneName);

  /// The loading screen, a child of the controller's object.
  engine::Ref<engine::GameObject> loadingObj;

 private:
  engine::Routine CorBackBtnUpdate();
  engine::Routine CorReleaseMemoryUnused();
  /// The back key's release in this frame, unless a load or a modal dialog takes it.
  static bool BackReleased();
  void HideLoadingScreen();

  inline static bool _isLoading = false;
  static const bool registered;
  int sceneLoadedListener_ = 0;
  /// The loading screen waits for the new scene to be built before it goes,
  /// so the old scene never shows again between the two.
  bool hideOnSceneLoaded_ = false;
};

/// A button of a placeholder scene that asks the scene controller for a
/// scene when clicked, after the common button sound. Template fields:
/// "action" ("game", "videozone", "video", "main" or "back"), "contents" (the
/// content identifier for "game"), "index" (the video for "video"). Its
/// creation step makes sure the scene controller exists in the scene.
class QBSceneLinkButton : public engine::Component {
 public:
  const char* TypeName() const override { return "QBSceneLinkButton"; }
  void Deserialize(engine::FieldReader& in) override;
  void Awake() override;
  /// What a click does.
  void Open() const;

  std::string action = "back";
  std::string contents;
  int index = 0;
};

/// Registers the scene flow's components (activity loader, activity overlay
/// pieces, colour detector, underline, screen-size preview, scene links) with
/// the component registry, so that scenes and templates can name them.
void RegisterSceneFlowComponents();

}  // namespace Quorbel::Dev
