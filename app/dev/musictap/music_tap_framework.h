// Music tap: free play on a stage of characters that sing. A tap on a
// character plays its note or phrase (its entry in the stage's sound list),
// a "touch" animation and a sparkle; some characters hide and pop out only
// while tapped. A tap on the stage's background shows a different effect and
// plays nothing. There is no goal and no ending: the stage is live from the
// first frame until the child leaves.
//
// Stages are the activity's variants: one is drawn at entry, and the
// overlay's previous and next buttons step through them (the activity
// loader wraps at both ends). Stage i (from 0) is the template "NN_interactive"
// with its sound list "NN_soundlist", NN = i + 1 in two digits, both in the
// content's "prefabs" folder; the stage is made under "StageRoot".
#pragma once

#include <memory>
#include <string>

#include "app/dev/effect_spawn_controller.h"
#include "app/dev/tidelet_base_framework.h"
#include "app/util/sound_list.h"
#include "engine/core/object.h"
#include "engine/data/template.h"

namespace Quorbel::Dev {

class MusicTapFramework : public TideletBaseFramework {
 public:
  const char* TypeName() const override { return "MusicTapFramework"; }
  static void RegisterComponent();

  /// Base creation, the stage drawn at random, "StageRoot" and the effect spawner.
  void Awake() override;
  /// The base start only: the stage of nSceneIndex, the music, InitGame.
  void Start() override;
  /// The tap reaches the character under the finger; a tap on anything else
  /// shows effect 1 where the finger is.
  void TouchBeginAction(const engine::Touch& touch) override;
  /// Clears the effects, frees the old stage and its sound list, makes stage
  /// `index` and hands every character its number, the effects and the sounds.
  void LoadResoures(int index) override;
  /// No life cycle: no tutorial, no play routine, no ending.
  void InitGame() override {}

  /// The resource path shared by stage `index`'s template and sound list:
  /// the content's "prefabs" folder + (index + 1 in two digits).
  static std::string StagePath(int index);

  engine::Ref<engine::GameObject> stageTransform;
  engine::Ref<engine::GameObject> currentIntObj;
  std::shared_ptr<Util::SoundList> currentSoundList;
  engine::Ref<EffectSpawnController> effectSpawnController;

 private:
  /// Makes the template under "StageRoot" and holds it; nothing for none.
  void CreateObj(const std::shared_ptr<engine::Template>& templ);
  /// Destroys the held stage, if any, and forgets it.
  void ReleaseObj();
};

/// Registers music tap's components (MusicTapFramework, MusicTapInteractive).
void RegisterMusicTapComponents();

}  // namespace Quorbel::Dev
