// Component types known to templates and scene files by name. Each module
// registers its types once, from a registration function the program calls at
// start-up (static initialisers in static libraries can be dropped by the
// linker, so nothing relies on them):
//
//   void RegisterRenderComponents() {
//     ComponentRegistry::Add<SpriteRenderer>("SpriteRenderer");
//   }
//
// Each type reads its own fields in Deserialize().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace engine {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  static bool Register(const std::string& name, Factory factory);
  /// A new component of the named type, or nullptr for an unknown name.
  static std::unique_ptr<Component> Create(std::string_view name);
  static bool Known(std::string_view name);
  template <class T>
  static void Add(const std::string& name) {
    if (!Known(name)) Register(name, [] { return std::make_unique<T>(); });
  }
};

}  // namespace engine
