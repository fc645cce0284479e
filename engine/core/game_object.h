// A node of the scene tree: a name, a tag, an active flag, a transform and
// components. Objects are owned by the World; scene code holds raw pointers
// within a frame and Ref<GameObject> across frames.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class Component;
class Transform;

class GameObject : public Object {
 public:
  /// Makes a new active object at the scene root (or under parent), with a
  /// transform, and registers it with the running engine's world.
  static GameObject* Create(std::string name, Transform* parent = nullptr);
  /// Same, with a transform of a derived type (a RectTransform for UI).
  template <class TransformType>
  static GameObject* CreateWith(std::string name, Transform* parent = nullptr) {
    return CreateWithTransform(std::move(name), parent, std::make_unique<TransformType>());
  }
  static GameObject* CreateWithTransform(std::string name, Transform* parent, std::unique_ptr<Transform> transform);

  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  Transform* transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activates or deactivates the object: OnEnable / OnDisable run for the
  /// components of every object whose activeInHierarchy changes, and
  /// deactivation ends their routines.
  void SetActive(bool active);

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  /// Takes ownership; Awake (and OnEnable) run at once when the object is active.
  Component* AddComponent(std::unique_ptr<Component> component);
  /// Adds without calling any hook: the template builder wires objects first and
  /// runs the creation hooks for the whole hierarchy afterwards.
  Component* AddComponentDeferred(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    Component* hit = nullptr;
    VisitHierarchy(includeInactive, [&](Component* c) {
      if (dynamic_cast<T*>(c)) hit = c;
      return hit != nullptr;
    });
    return static_cast<T*>(dynamic_cast<T*>(hit));
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    VisitHierarchy(includeInactive, [&](Component* c) {
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
      return false;
    });
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    Component* hit = nullptr;
    VisitParents([&](Component* c) {
      if (dynamic_cast<T*>(c)) hit = c;
      return hit != nullptr;
    });
    return dynamic_cast<T*>(hit);
  }
  /// Visits the components of this object and its descendants in hierarchy
  /// order (inactive ones only when asked) until the visitor returns true.
  void VisitHierarchy(bool includeInactive, const std::function<bool(Component*)>& visit) const;
  /// Visits the components of this object, then of each parent, until the visitor returns true.
  void VisitParents(const std::function<bool(Component*)>& visit) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// The first active object with this name, or with this path of names
  /// ("Canvas/ok_btn"), in the loaded scenes; nullptr when there is none.
  static GameObject* Find(std::string_view nameOrPath);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  /// True once Destroy() was asked for this object (it still exists until the end of the frame).
  bool IsDestroying() const { return destroying_; }
  /// Path of names from the scene root, for log lines ("Canvas/Panel/ok_btn").
  std::string HierarchyPath() const;

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  GameObject() = default;

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  bool persistent_ = false;  // kept across scene loads (root objects only)
  int sceneHandle_ = 0;
  size_t worldIndex_ = 0;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

/// Destroys an object (with its children) or a component at the end of this
/// frame, or after a delay in seconds (scaled time).
void Destroy(Object* target, float delaySeconds = 0);
/// Destroys at once, running OnDisable / OnDestroy now. For tests and loaders.
void DestroyImmediate(Object* target);
/// Keeps a root object (and its children) when another scene is loaded.
void DontDestroyOnLoad(GameObject* object);

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}

}  // namespace engine
