// The state machine an Animator runs: states (each playing a clip at a speed,
// looping or not), parameters (triggers, bools, ints, floats), the default
// state, and transitions from one state (or from any state) to another when
// their conditions on the parameters hold and, optionally, once the state has
// played to an exit time. There is one layer and no blending: a transition
// switches at once. A controller is a resource (".controller.json", format in
// engine/anim/README.md) or built in code, shared by every animator using it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace engine {

enum class AnimatorParameterType : unsigned char { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Trigger;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class ConditionMode : unsigned char {
  If,        // trigger set / bool true
  IfNot,     // bool false
  Greater,   // int or float above threshold
  Less,      // below threshold
  Equals,    // int equal to threshold
  NotEqual,  // int not equal to threshold
};

struct AnimatorCondition {
  int parameter = -1;  // index into the controller's parameters
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<AnimationClip> clip;  // none: an empty state lasting 1 s
  float speed = 1;
  bool loop = false;  // the clip's own unless the controller overrides it

  float length() const { return clip ? clip->length : 1.0f; }
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index, or kAnyState
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalised time of the state (1.5 = half-way through its second pass)
  /// For transitions from any state: whether it may restart the state it leads to.
  bool canTransitionToSelf = true;
};

class AnimatorController {
 public:
  /// Reads a controller file; nullptr (after a log line naming the file) when it is not valid.
  /// Clip paths are resource paths; "./name" is a clip next to the controller file.
  static std::shared_ptr<AnimatorController> FromFile(const std::string& file);
  static std::shared_ptr<AnimatorController> FromJson(const std::string& text, const std::string& sourceName,
                                                      const std::string& folderPath = {});

  std::string name;
  std::vector<AnimatorState> states;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  /// The state's index (-1 when none); "Base Layer.idle" finds "idle" too.
  int StateIndex(std::string_view stateName) const;
  int ParameterIndex(std::string_view parameterName) const;

  // Building in code (tests, effects made by code).
  int AddState(std::string stateName, std::shared_ptr<AnimationClip> clip, float speed = 1);
  int AddParameter(std::string parameterName, AnimatorParameterType type);
  /// A transition between named states ("" or "*" as `from`: any state);
  /// returns nullptr (logged) when a name is unknown. The pointer is good
  /// until the next transition is added.
  AnimatorTransition* AddTransition(std::string_view from, std::string_view to);
  /// Adds a condition on a named parameter; false (logged) when it is unknown.
  bool AddCondition(AnimatorTransition& transition, std::string_view parameterName, ConditionMode mode,
                    float threshold = 0);

 private:
  int StateIndexExact(std::string_view stateName) const;
};

}  // namespace engine
