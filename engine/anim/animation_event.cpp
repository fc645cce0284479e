/*
 * Keeps a component's list of named operations and runs the one an animation event asks for.
 * Registering a name again replaces its operation, so each name occurs at most once.
 */
#include "engine/anim/animation_event.h"

#include <algorithm>

namespace engine {

void AnimationEventTarget::RegisterEvent(std::string name, Handler handler) {
  for (auto& [n, h] : handlers_)
    if (n == name) {
      h = std::move(handler);
      return;
    }
  handlers_.emplace_back(std::move(name), std::move(handler));
}

void AnimationEventTarget::RegisterEvent(std::string name, std::function<void()> handler) {
  // Wrapped to ignore the event, so both kinds of operation share one list and one call path.
  RegisterEvent(std::move(name), Handler([h = std::move(handler)](const AnimationEvent&) { h(); }));
}

void AnimationEventTarget::UnregisterEvent(std::string_view name) {
  std::erase_if(handlers_, [name](const auto& e) { return e.first == name; });
}

bool AnimationEventTarget::HandleAnimationEvent(const AnimationEvent& event) {
  // An operation registered as an empty function is passed over, and the event then counts as not
  // handled.
  for (const auto& [n, h] : handlers_)
    if (n == event.functionName && h) {
      // A copy: the operation may register or remove operations while it runs.
      Handler call = h;
      call(event);
      return true;
    }
  return false;
}

}  // namespace engine
