// The main menu: a horizontally scrolling strip of big content buttons (one
// per game, the video zone and the sound book in an outside store), with its
// own music, a swipe sound while the child scrolls, the title picture in the
// content language, winter decorations for the first few app starts, and the
// grown-ups' information button behind the parental gate.
//
// The scene holds two strips, "Content_aos" and "Content_ios"; the one that
// matches the build's platform and store is kept, the other destroyed. A
// button's object name is what it opens: a content identifier, "video" or
// "soundbook". The menu uses the base's touch reading only to hear swipes; it
// has no play-through.
//
// Depends on the scene controller (scene changes), app/util (sound, resource
// paths, content language, analytics, popups, the settings record),
// app/account (the parental gate), engine/ui (ScrollRect, Button, Image) and
// engine/platform (opening the store page).
#pragma once

#include <map>
#include <string>

#include "app/dev/tidelet_base_framework.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine::ui {
class RectTransform;
class ScrollRect;
}  // namespace engine::ui

namespace Quorbel::Dev {

class MainScene : public TideletBaseFramework {
 public:
  /// Prefix of the two strips; "aos" or "ios" follows.
  static constexpr const char* kContentPrefix = "Content_";
  /// Tag of the winter decorations.
  static constexpr const char* kSeasonalTag = "Seasonal";
  /// Stored app starts (counted by the title scene) from which they are hidden.
  static constexpr const char* kAppOpenCountKey = "app_open_count";
  static constexpr int kSeasonalHideFromOpenCount = 5;
  /// The finger must travel this far (world units) for a swipe sound.
  static constexpr float kSwipeSoundDistance = 1.0f;
  /// The pause after a swipe sound before the next may start.
  static constexpr float kSwipeSoundRest = 0.5f;
  /// Keys of the sound book's two store pages.
  static constexpr const char* kSoundBookKorea = "mirrabelstore_ko";
  static constexpr const char* kSoundBookElsewhere = "amazon";

  // Class-wide, for the app run (not stored).
  /// The strip's anchored position, saved whenever it scrolls.
  static engine::Vector3 scrollPos;
  /// True until the menu has started once in this run.
  static bool isMainFirstEnter;

  MainScene();
  const char* TypeName() const override { return "MainScene"; }
  static void RegisterComponent();

  /// Keeps one strip, binds the buttons and the scroll view, restores the
  /// strip's position, shows the title and hides the decorations when due.
  void Awake() override;
  /// Screen view, the first-entry event, and "bgm_main" unless it already plays.
  void Start() override;

  /// The click sound, then the sound book, the video zone or a game.
  void JumpScene(const std::string& sceneName);
  /// The store page of the sound book, behind the parental gate.
  void JumpSoundBook();
  /// The information popup, behind the parental gate.
  void OnClickInfoBtn();
  void ShowInfoPopup();
  /// The title picture in the content language; the language selector calls
  /// it again after a change.
  void ChangeLanguageContents();
  void OnChangeScrollValue(engine::Vector2 position);

  void OnTouchBegin(const engine::Touch& touch) override;
  void OnTouchDrag(const engine::Touch& touch) override;
  /// Nothing: the menu has no play-through.
  void InitGame() override {}

  /// "aos" for an Android build for Google Play, else "ios" (the Amazon
  /// build and every other platform).
  static std::string KeptContentSuffix();

  /// The kept strip and the scene's scroll view (tests and the language selector read them).
  engine::ui::RectTransform* contentRect() const { return contentRect_.get(); }
  engine::ui::ScrollRect* scrollRect() const { return scrollRect_.get(); }
  bool isScroll = false;
  float prevTouchPos = 0;
  engine::RoutineHandle corScrollSound;
  /// The two store pages of the sound book, by key.
  std::map<std::string, std::string> diSoundBookURL;

 private:
  engine::Routine CorScrollSound(bool isDown);
  void BindButtons(engine::Transform* content);

  engine::Ref<engine::ui::ScrollRect> scrollRect_;
  engine::Ref<engine::ui::RectTransform> contentRect_;
};

/// Registers the menu's components (MainScene) with the component registry.
void RegisterMainSceneComponents();

}  // namespace Quorbel::Dev
