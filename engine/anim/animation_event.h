// Animation events: a clip names an operation at a point in time, and the
// animator playing it calls that operation, by name, on
//   - the handlers added to the animator itself (Animator::AddEventHandler),
//   - every component of the animator's object that derives from
//     AnimationEventTarget and registered an operation of that name.
//
//   class BubbleTapInteractive : public QBBaseInteractive, public engine::AnimationEventTarget {
//     BubbleTapInteractive() {
//       RegisterEvent("PlayTapSoundEvent",
//                     [this](const engine::AnimationEvent& e) { PlayTapSoundEvent(e.stringParameter); });
//     }
//   };
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Animator;

struct AnimationEvent {
  std::string_view functionName;
  std::string_view stringParameter;
  int intParameter = 0;
  float floatParameter = 0;
  float time = 0;               // seconds into the clip
  Animator* animator = nullptr;  // the animator that fired it
};

/// A component's named operations that clip events can call.
class AnimationEventTarget {
 public:
  using Handler = std::function<void(const AnimationEvent&)>;
  virtual ~AnimationEventTarget() = default;

  /// Adds (or replaces) the operation called by events of this name.
  void RegisterEvent(std::string name, Handler handler);
  void RegisterEvent(std::string name, std::function<void()> handler);
  void UnregisterEvent(std::string_view name);
  /// Calls the operation of the event's name; false when there is none.
  bool HandleAnimationEvent(const AnimationEvent& event);

 private:
  std::vector<std::pair<std::string, Handler>> handlers_;
};

}  // namespace engine
