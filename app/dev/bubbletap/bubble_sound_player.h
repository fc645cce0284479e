// Sounds that bubble tap's animation clips call by name (clip events on the
// same object as the animator): a random pop, the voice of a friend in the
// content language, and a touch sound by the taps left.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/animation_event.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace Quorbel::Dev {

class BubbleSoundPlayer : public engine::Component, public engine::AnimationEventTarget {
 public:
  BubbleSoundPlayer();
  const char* TypeName() const override { return "BubbleSoundPlayer"; }
  /// Template fields: "lstRendomPopSound", "lstTouchSound" (clip paths).
  void Deserialize(engine::FieldReader& in) override;
  static void RegisterComponent();

  void PlayRendomPopSound();
  /// Nothing for an empty name; else the content sound of that name, in the content language.
  void PlayLastPopSound(std::string_view popSoundName);
  void PlayTouchSound(int nTouchCount);

  std::vector<std::shared_ptr<engine::AudioClip>> lstRendomPopSound;
  std::vector<std::shared_ptr<engine::AudioClip>> lstTouchSound;
};

}  // namespace Quorbel::Dev
