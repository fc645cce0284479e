/*
 * Keeps a single map from type name to factory, which registration fills and creation by name
 * reads.
 */
#include "engine/data/component_registry.h"

#include <map>

#include "engine/core/log.h"

namespace engine {
namespace {
// Built on first use, so registration needs no set-up. std::less<> lets a string_view be looked up
// without a copy.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Types() {
  static std::map<std::string, ComponentRegistry::Factory, std::less<>> types;
  return types;
}
}  // namespace

// A duplicate name keeps the first factory.
bool ComponentRegistry::Register(const std::string& name, Factory factory) {
  if (!Types().emplace(name, std::move(factory)).second)
    Log::Error("Component type registered twice: " + name);
  return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  auto it = Types().find(name);
  if (it == Types().end()) return nullptr;
  return it->second();
}

bool ComponentRegistry::Known(std::string_view name) { return Types().find(name) != Types().end(); }

}  // namespace engine
