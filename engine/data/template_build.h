// The state of one template or scene-file build (internal to engine/data).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

struct TemplateBuild {
  explicit TemplateBuild(std::string src) : source(std::move(src)) {}

  struct PendingRef {
    std::string field;
    std::string path;
    std::string typeName;
    GameObject* owner;
    std::function<bool(GameObject*)> assign;
  };

  GameObject* BuildObject(const void* node, Transform* parent);
  bool ResolveAll(const std::vector<GameObject*>& roots);
  void Fail(const std::string& problem);
  void Warn(GameObject* object, const std::string& problem);
  /// Destroys what the build made (no hook has run on it yet).
  void Abandon();

  std::string source;
  /// The templates whose builds enclose this one (to refuse a template that holds itself).
  std::vector<std::string> outer;
  /// Objects between this build's current object and the top of the whole build.
  int depth = 0;
  bool sceneFile = false;
  bool failed = false;
  std::vector<PendingRef> refs;
  std::vector<Ref<GameObject>> created;  // top objects made by this build
};

}  // namespace engine
