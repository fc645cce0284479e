// What a component sees of its entry in a template or scene file: typed field
// reads, references to other objects of the same file by path, and resources
// by path. JSON stays behind this interface (it is costly to compile).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Resources;
struct TemplateBuild;

class FieldReader {
 public:
  FieldReader(const void* node, TemplateBuild* build, GameObject* owner, std::string typeName);

  bool Has(std::string_view key) const;
  /// The file the entry comes from, for messages.
  const std::string& source() const;

  // Each Read leaves `out` as it was when the key is absent; a value of the
  // wrong kind is logged (naming the file) and also leaves it.
  void Read(std::string_view key, bool& out) const;
  void Read(std::string_view key, int& out) const;
  void Read(std::string_view key, float& out) const;
  void Read(std::string_view key, double& out) const;
  void Read(std::string_view key, std::string& out) const;
  void Read(std::string_view key, Vector2& out) const;
  void Read(std::string_view key, Vector3& out) const;
  void Read(std::string_view key, Color& out) const;  // "#RRGGBB[AA]" or [r, g, b(, a)]
  void Read(std::string_view key, Rect& out) const;   // [x, y, width, height]
  void Read(std::string_view key, std::vector<int>& out) const;
  void Read(std::string_view key, std::vector<float>& out) const;
  void Read(std::string_view key, std::vector<std::string>& out) const;
  template <class E>
    requires std::is_enum_v<E>
  void ReadEnum(std::string_view key, E& out) const {
    int v = static_cast<int>(out);
    Read(key, v);
    out = static_cast<E>(v);
  }

  /// A nested object ("{...}") under key; an empty reader when absent.
  FieldReader Child(std::string_view key) const;
  /// The entries of an array of objects under key.
  std::vector<FieldReader> Array(std::string_view key) const;

  /// A reference to an object of the same file: a path of names from the
  /// template's root ("" or "." is the root itself, "Panel/ok_btn" a
  /// descendant); in a scene file the first name is a root object's. Resolved
  /// after the whole hierarchy exists; a path that resolves to nothing makes
  /// the whole load fail with a log line.
  template <class T>
  void Ref(std::string_view key, engine::Ref<T>& out) const {
    std::string path;
    if (!ReadRefPath(key, path)) return;
    engine::Ref<T>* target = &out;
    Defer(std::string(key), path, [target](GameObject* o) -> bool {
      if constexpr (std::is_same_v<T, GameObject>) {
        *target = o;
        return true;
      } else if constexpr (std::is_same_v<T, Transform>) {
        *target = o->transform();
        return true;
      } else {
        T* c = o->GetComponent<T>();
        *target = c;
        return c != nullptr;
      }
    });
  }
  template <class T>
  void RefList(std::string_view key, std::vector<engine::Ref<T>>& out) const {
    std::vector<std::string> paths;
    Read(key, paths);
    if (paths.empty()) return;
    out.assign(paths.size(), engine::Ref<T>());
    for (size_t i = 0; i < paths.size(); ++i) {
      engine::Ref<T>* target = &out[i];
      Defer(std::string(key) + "[" + std::to_string(i) + "]", paths[i], [target](GameObject* o) -> bool {
        if constexpr (std::is_same_v<T, GameObject>) {
          *target = o;
          return true;
        } else if constexpr (std::is_same_v<T, Transform>) {
          *target = o->transform();
          return true;
        } else {
          T* c = o->GetComponent<T>();
          *target = c;
          return c != nullptr;
        }
      });
    }
  }

  /// A resource by path (without extension), loaded through Resources.
  template <class T>
  void Resource(std::string_view key, std::shared_ptr<T>& out) const;
  template <class T>
  void ResourceList(std::string_view key, std::vector<std::shared_ptr<T>>& out) const;

  /// Logs a problem with this entry, naming the file, object and type.
  void Warn(std::string_view message) const;

 private:
  bool ReadRefPath(std::string_view key, std::string& path) const;
  void Defer(std::string field, std::string path, std::function<bool(GameObject*)> assign) const;

  const void* node_;  // a JSON object, or nullptr for an empty reader
  TemplateBuild* build_;
  GameObject* owner_;
  std::string typeName_;
};

}  // namespace engine

#include "engine/data/resources.h"

namespace engine {
template <class T>
void FieldReader::Resource(std::string_view key, std::shared_ptr<T>& out) const {
  std::string path;
  Read(key, path);
  if (path.empty()) return;
  out = Resources::Load<T>(path);
  if (!out) Warn("resource '" + path + "' (field " + std::string(key) + ") was not found");
}
template <class T>
void FieldReader::ResourceList(std::string_view key, std::vector<std::shared_ptr<T>>& out) const {
  std::vector<std::string> paths;
  Read(key, paths);
  if (paths.empty()) return;
  out.clear();
  for (const auto& p : paths) {
    out.push_back(Resources::Load<T>(p));
    if (!out.back()) Warn("resource '" + p + "' (field " + std::string(key) + ") was not found");
  }
}
}  // namespace engine
