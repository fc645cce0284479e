/*
 * Builds a controller's states, parameters and transitions and looks them up by name. Names are
 * resolved to indices when a transition or condition is added, so states and parameters must be
 * added first and keep their positions afterwards.
 */
#include "engine/anim/animator_controller.h"

#include "engine/core/log.h"

namespace engine {

// The full name is tried first, so a state whose own name contains a dot is found before the part
// after the last dot is used.
int AnimatorController::StateIndex(std::string_view stateName) const {
  // "Base Layer.idle" names the same state as "idle".
  if (auto dot = stateName.rfind('.'); dot != std::string_view::npos && StateIndexExact(stateName) < 0)
    stateName = stateName.substr(dot + 1);
  return StateIndexExact(stateName);
}

// The first of several states with the same name wins; -1 means none.
int AnimatorController::StateIndexExact(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

int AnimatorController::ParameterIndex(std::string_view parameterName) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameterName) return static_cast<int>(i);
  return -1;
}

int AnimatorController::AddState(std::string stateName, std::shared_ptr<AnimationClip> clip, float speed) {
  AnimatorState& s = states.emplace_back();
  s.name = std::move(stateName);
  // Must be read before the clip is moved from. A state without a clip does not loop.
  s.loop = clip && clip->loop;
  s.clip = std::move(clip);
  s.speed = speed;
  return static_cast<int>(states.size() - 1);
}

int AnimatorController::AddParameter(std::string parameterName, AnimatorParameterType type) {
  // An existing parameter keeps its type: asking for a trigger named like an existing bool returns
  // the bool's index.
  if (int existing = ParameterIndex(parameterName); existing >= 0) return existing;
  AnimatorParameter& p = parameters.emplace_back();
  p.name = std::move(parameterName);
  p.type = type;
  return static_cast<int>(parameters.size() - 1);
}

// An empty name or "*" as the source means any state. An unknown name is logged, adds nothing and
// returns null, so callers must check the result.
AnimatorTransition* AnimatorController::AddTransition(std::string_view from, std::string_view to) {
  int f = (from.empty() || from == "*") ? AnimatorTransition::kAnyState : StateIndex(from);
  int t = StateIndex(to);
  if ((f < 0 && f != AnimatorTransition::kAnyState) || t < 0) {
    Log::Warning("animator controller " + name + ": a transition names an unknown state ('" + std::string(from) +
                 "' -> '" + std::string(to) + "')");
    return nullptr;
  }
  AnimatorTransition& tr = transitions.emplace_back();
  tr.from = f;
  tr.to = t;
  return &tr;
}

// On an unknown parameter the transition stays unchanged and thus lacks that condition, which
// makes it easier to take; the result tells the caller.
bool AnimatorController::AddCondition(AnimatorTransition& transition, std::string_view parameterName,
                                      ConditionMode mode, float threshold) {
  int p = ParameterIndex(parameterName);
  if (p < 0) {
    Log::Warning("animator controller " + name + ": a condition names an unknown parameter '" +
                 std::string(parameterName) + "'");
    return false;
  }
  transition.conditions.push_back({p, mode, threshold});
  return true;
}

}  // namespace engine
