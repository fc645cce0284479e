// The World owns every scene object and runs their life cycle: creation hooks,
// start before the first frame, the per-frame, fixed-step and late hooks,
// enabling and disabling, deferred and delayed destruction, and the split
// between the loaded scene and the objects kept across scene loads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

class World {
 public:
  World();
  ~World();

  /// The running engine's world (nullptr before one exists).
  static World* Current();
  static void SetCurrent(World* world);

  GameObject* CreateObject(std::string name, Transform* parent, std::unique_ptr<Transform> transform);

  /// Runs the creation hooks (Awake, then OnEnable) of a freshly built
  /// hierarchy, objects in hierarchy order (parent before children, children
  /// in order), components in the order they were added.
  void RunCreationHooks(GameObject* root);
  /// Creation hooks for one component added to a live object.
  void OnComponentAdded(Component* component);

  void Destroy(Object* target, float delaySeconds);
  void DestroyImmediate(Object* target);
  void SetActive(GameObject* object, bool active);
  void SetComponentEnabled(Component* component, bool on);
  void MarkPersistent(GameObject* object);

  // Frame phases, called by the frame loop in this order.
  void RunStarts();
  void RunUpdates();
  void RunFixedUpdates();
  void RunLateUpdates();
  /// Destroys what was asked for this frame and what delayed destruction made due.
  void FlushDestruction(double now);
  /// Calls a hook on every live, active and enabled component.
  void ForEachActive(const std::function<void(Component&)>& fn);

  /// Destroys every object that is not kept across scene loads.
  void UnloadSceneObjects();
  /// Destroys everything (engine shutdown).
  void Clear();

  /// Root transforms in creation order: the loaded scene's, then the kept ones.
  std::vector<Transform*> Roots() const;
  GameObject* Find(std::string_view nameOrPath) const;
  size_t ObjectCount() const { return objects_.size(); }
  int activeSceneHandle() const { return activeSceneHandle_; }
  void SetActiveSceneHandle(int h) { activeSceneHandle_ = h; }

 private:
  friend class GameObject;
  void SetActiveInHierarchy(GameObject* object, bool parentActive);
  void DestroyObjectNow(GameObject* object);
  void DestroyComponentNow(Component* component);
  void Unregister(GameObject* object);
  void CallDisable(Component* c);
  void CallEnable(Component* c);
  void CompactBehaviours();
  void ForgetBehaviour(Component* c);
  /// Calls one per-frame hook on every started, enabled, active component whose class overrides it.
  void RunHook(uint8_t flag, void (Component::*hook)());

  friend class Transform;
  void AddRoot(Transform* t);
  void RemoveRoot(Transform* t);
  void CompactRoots();

  std::vector<std::unique_ptr<GameObject>> objects_;  // unordered (swap-removed)
  std::vector<Transform*> roots_;  // root transforms in order; nullptr where one left
  std::vector<Component*> behaviours_;  // every non-transform component, creation order
  std::vector<uint8_t> hookFlags_;      // per behaviour: which per-frame hooks it overrides
  struct PendingStart {
    Component* component;
    std::shared_ptr<Life> life;
  };
  std::vector<PendingStart> pendingStart_;
  bool rootsDirty_ = false;
  std::vector<Object*> destroyQueue_;
  struct Delayed {
    double due;
    Object* target;
    std::weak_ptr<Life> life;
  };
  std::vector<Delayed> delayed_;
  bool behavioursDirty_ = false;
  int activeSceneHandle_ = 1;
  int iterating_ = 0;
};

}  // namespace engine
