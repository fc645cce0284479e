// The activity scene's loader: when the scene starts it logs which game was
// opened, instantiates the chosen content's activity template and its screen
// overlay (the content identifier + "_ui") from the content's "prefabs"
// folder, and colours the cameras from the scene's colour marker; afterwards
// the overlay's previous and next buttons step the activity through its
// variants.
//
// The background colour marker (an object tagged "BGColorCode" named after
// the colour) comes with the content's activity template. A content whose
// template brings none gets the one the scene keeps for it: the scene object
// "BGColorCodes/<content identifier>" is activated, and holds the marker.
// The scene also holds a stand-in overlay, "FallbackUI" (a home button over a
// waving mascot), which the content's own overlay replaces; a content that
// has none yet keeps it, so the child is never left without a way back (a
// device without a back key has no other).
//
// Depends on app/util (resource paths, loader, analytics), engine/data
// (templates) and the activity base (TideletBaseFramework).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Quorbel::Dev {

class TideletBaseFramework;

class QBActivityLoader : public engine::Component {
 public:
  const char* TypeName() const override { return "QBActivityLoader"; }
  /// Template field: "fallbackUI" (a path to the scene's stand-in overlay).
  void Deserialize(engine::FieldReader& in) override;
  /// Game-opened events, the two templates, the camera colours.
  void Start() override;

  /// Steps the activity to the next or previous variant, wrapping around, and
  /// has the activity load it.
  void JumpContents(bool isNext);
  /// "game_tap" (and "game_tap_first" the first time in a run) with the
  /// content's type word, and the screen "game_" + the type word.
  void SendGameTapLog();
  /// The analytics type word of a content identifier ("bubbletap" -> "bubble"),
  /// as its activity folder declares it; "" for a content without one.
  static std::string GameTypeOf(const std::string& contentsName);

  engine::Ref<engine::GameObject> currentActivity;
  engine::Ref<TideletBaseFramework> currentFramework;
  engine::Ref<engine::GameObject> currentUI;
  /// The stand-in overlay, put away when the content has its own.
  engine::Ref<engine::GameObject> fallbackUI;

  /// True until the first activity of this app run has been opened.
  static bool isFirstGameEnter;

 private:
  void ColourCameras();
  static const bool registered;
};

}  // namespace Quorbel::Dev
