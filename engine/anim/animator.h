// Plays an AnimatorController on its object: one current state at a time,
// its clip's curves written to the objects below (position, scale, rotation,
// colour, picture, active flag) in the engine's animation phase, after Update
// and routines and before LateUpdate.
//
// Time: a state's normalised time is its time over its clip's length and keeps
// growing past 1, for looping states (1.5 = half-way through the second pass)
// and for states that do not loop (their values hold at the end). Play()
// switches at once: GetCurrentAnimatorStateInfo() reports the new state and
// time right away, and the first animation phase after it shows exactly that
// time (it does not advance), then every phase advances by the frame's time
// times `speed` times the state's speed.
//
// Values: the first time an animator binds (at creation, or when it gets a
// controller), it notes the value of every property any of its clips
// animates. When a state starts, properties its clip does not animate go back
// to those noted values, and Rebind() puts them all back.
//
// Events fire once per pass when the time crosses them (several passes in one
// big frame fire once each, up to a ceiling), including an event at the very
// time a state is played from.
//
// A disabled or deactivated animator stops; enabled again, it starts over in
// its default state (unless Play() was called meanwhile).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animatable.h"
#include "engine/anim/animation_event.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"

namespace engine {

struct AnimatorStateInfo {
  std::string name;          // "" when the animator plays nothing
  float normalizedTime = 0;  // keeps growing past 1
  float length = 0;          // seconds of one pass
  float speed = 1;           // the state's speed
  bool loop = false;
  /// True for the state's name, also written with its layer ("Base Layer.idle").
  bool IsName(std::string_view stateName) const;
};

class Animator : public Component {
 public:
  using EventHandler = std::function<void(const AnimationEvent&)>;

  Animator();
  ~Animator() override;
  const char* TypeName() const override { return "Animator"; }
  /// Fields: "controller" (resource path), "speed", "unscaledTime", "ambient".
  void Deserialize(FieldReader& in) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
  /// Puts the previous controller's values back, then binds the new one and
  /// starts its default state.
  void SetController(std::shared_ptr<AnimatorController> controller);

  /// Switches to a state at a normalised time (0: its start). Layer -1 or 0
  /// (there is one layer). An unknown state is logged and changes nothing.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0);
  bool HasState(std::string_view stateName) const;
  bool HasState(int layer, std::string_view stateName) const { return layer <= 0 && HasState(stateName); }

  /// Triggers stay set until a transition uses them or they are reset.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  /// Puts every animated value back to what it was when bound, binds again
  /// (finding objects added or renamed since), resets the parameters and
  /// starts the default state from its beginning.
  void Rebind();

  /// Calls `handler` for clip events of this name (in addition to the
  /// AnimationEventTarget components of this object). Returns an id for
  /// RemoveEventHandler.
  int AddEventHandler(std::string name, EventHandler handler);
  void RemoveEventHandler(int id);

  /// Multiplies the time of every state (0 pauses).
  float speed = 1;
  /// Advances on unscaled time (keeps playing while the time scale is 0).
  bool unscaledTime = false;
  /// Decoration that loops while a screen waits (a loading mascot, twinkling stars): it winds
  /// down once nobody has touched the app for a while and plays on at the next touch (IdleClock).
  /// Never for an animator that game logic waits on.
  bool ambient = false;

  /// Advances by `seconds` of the engine's clock (before `speed`), fires the
  /// events crossed, takes a transition whose conditions hold, and writes
  /// the current state's values. The animation system calls it once a frame.
  void Step(float seconds);
  /// Enabled animators of active objects, in the order they were enabled.
  static void ForEachEnabled(const std::function<void(Animator&)>& fn);
  static size_t EnabledCount();

 private:
  struct Slot;
  struct CurveBinding {
    int slot = -1;
    uint8_t mask = 0;  // components of the slot this curve writes
  };
  struct ParamValue {
    float f = 0;
    int i = 0;
    bool b = false;
  };

  bool Ready() const { return controller_ && !controller_->states.empty(); }
  void EnsureBound();
  void Bind();
  void Unbind(bool restoreValues);
  int SlotFor(const AnimationCurve& curve, Transform* target);
  void WriteDefaults(const Slot& slot, uint8_t mask);
  void ResetParameters();
  void SwitchTo(int state, float normalizedTime);
  bool TakeTransition();
  bool ConditionsHold(const AnimatorTransition& t) const;
  void FireEvents(double from, double to, bool exactlyAtFrom);
  void Dispatch(const AnimationEventSpec& spec);
  void ApplyPose();
  ParamValue* Param(std::string_view name, AnimatorParameterType type, const char* what);
  const ParamValue* Param(std::string_view name, AnimatorParameterType type) const;
  float LocalTime() const;

  std::shared_ptr<AnimatorController> controller_;
  std::vector<ParamValue> params_;
  std::vector<Slot> slots_;
  std::vector<std::vector<CurveBinding>> stateBindings_;  // per state, per curve of its clip
  std::vector<uint8_t> scratchMask_;
  int current_ = -1;
  double time_ = 0;  // seconds into the current state
  bool fresh_ = false;        // played and not yet shown: the next step shows this time
  bool bound_ = false;
  bool awoken_ = false;
  bool restartOnEnable_ = false;
  uint32_t generation_ = 0;   // counts state switches (an event may switch states)
  struct NamedHandler {
    int id;
    std::string name;
    EventHandler handler;
  };
  std::vector<NamedHandler> handlers_;
  int nextHandler_ = 1;
  std::vector<std::string> warned_;  // names already reported as missing
  void WarnOnce(const std::string& key, const std::string& message);
};

}  // namespace engine
