// Delivers one UI event to the handlers of an object: every enabled component
// of the object that implements the handler interface, in component order.
#pragma once

#include <utility>
#include <vector>

#include "engine/ui/pointer_event_data.h"

namespace engine::ui {

class ExecuteEvents {
 public:
  /// Whether the object takes events at all: alive, active, and no CanvasGroup above stops interaction.
  static bool CanReceive(const GameObject* object);

  /// Calls `fn` on each handler of type H on the object; true when there was one.
  template <class H>
  static bool Execute(GameObject* object, PointerEventData& data, void (H::*fn)(PointerEventData&)) {
    if (!CanReceive(object)) return false;
    // Collected first, and each checked again before its call: a handler may
    // disable or destroy the others.
    std::vector<std::pair<H*, Ref<Component>>> handlers;
    for (const auto& c : object->components())
      if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled()) handlers.emplace_back(h, c.get());
    for (auto& [h, life] : handlers)
      if (life && life->isActiveAndEnabled()) (h->*fn)(data);
    return !handlers.empty();
  }
  /// The first object from `object` upwards with a handler of type H, or nullptr.
  template <class H>
  static GameObject* GetEventHandler(GameObject* object) {
    for (Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
      if (!CanReceive(t->gameObject())) continue;
      for (const auto& c : t->gameObject()->components())
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return t->gameObject();
    }
    return nullptr;
  }
  /// Executes on the first object from `object` upwards that has a handler; returns it.
  template <class H>
  static GameObject* ExecuteHierarchy(GameObject* object, PointerEventData& data, void (H::*fn)(PointerEventData&)) {
    GameObject* target = GetEventHandler<H>(object);
    if (target) Execute<H>(target, data, fn);
    return target;
  }

};

}  // namespace engine::ui
