// A template: a stored hierarchy of scene objects (a JSON file) that is
// instantiated by path. Scene files use the same object format.
//
// Object format:
//   { "name": "ok_btn", "tag": "Button", "active": true,
//     "position": [x, y, z], "rotation": z-degrees or [x, y, z], "scale": s or [x, y, z],
//     "rect": { ...fields of a RectTransform... },      (a UI object)
//     "components": [ { "type": "SpriteRenderer", ...fields... } ],
//     "children": [ ...objects... ],
//     "template": "path/of/another/template" }          (an instance of another template)
// A template file holds one object (its root); a scene file holds
//   { "objects": [ ...root objects... ] }.
#pragma once

#include <memory>
#include <string>

#include "engine/core/game_object.h"

namespace engine {

class Template {
 public:
  /// Reads and checks a template file; nullptr (after a log line naming the
  /// file and the problem) when it is not valid JSON or not an object.
  static std::shared_ptr<Template> FromFile(const std::string& file);
  static std::shared_ptr<Template> FromText(const std::string& text, const std::string& sourceName);
  ~Template();

  const std::string& source() const { return source_; }
  /// The root object's name in the file.
  std::string rootName() const;

 private:
  friend GameObject* Instantiate(const Template&, Transform*);
  friend class JsonSceneSource;
  friend struct TemplateBuild;
  Template() = default;
  struct Data;
  std::unique_ptr<Data> data_;
  std::string source_;
};

/// Builds the template's hierarchy under parent (nullptr: at the scene root),
/// resolves its references, then runs the creation hooks in hierarchy order.
/// nullptr (after a log line) when the template names an unknown component
/// type or holds a reference that resolves to nothing.
GameObject* Instantiate(const Template& templ, Transform* parent = nullptr);
GameObject* Instantiate(const std::shared_ptr<Template>& templ, Transform* parent = nullptr);
/// Same, then places the new root at a world position.
GameObject* Instantiate(const std::shared_ptr<Template>& templ, Vector3 position, Transform* parent = nullptr);

/// Registers the template loader (".json" files) and the scene-file source
/// ("scenes/<name>.json") with Resources and the SceneManager.
void InstallDataLoaders();

}  // namespace engine
