/*
 * Drives the life cycle of scene objects over flat lists: objects_ owns them, while roots_,
 * behaviours_ and the queues point into them. A component enters behaviours_ when its creation
 * hooks run, gets Awake and OnEnable while its object is active, waits in pendingStart_ for Start,
 * and only then takes part in the per-frame passes. Entries that leave roots_ or behaviours_
 * become nullptr first and are squeezed out later, so indices hold while a pass runs. Hooks can
 * call back into the world, so state flags are set before a hook is called and child and component
 * lists are copied before they are walked.
 */
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {
World* currentWorld = nullptr;

// Bits, so that one byte holds a class's whole set: overriding Update and LateUpdate gives 1 | 4 =
// 5.
enum HookFlag : uint8_t { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4 };

// Which per-frame hooks a component's class overrides, so that the frame's
// passes skip the rest without touching them (most components override one
// hook or none). g++ can tell a bound virtual's final overrider; elsewhere
// every hook counts as overridden.
uint8_t HookFlags(Component* c) {
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
  // A plain Component to compare with: where both objects bind to the same function address, the
  // class kept the base version and the bit stays clear.
  static Component probe;
  uint8_t flags = 0;
  if (reinterpret_cast<void*>(c->*(&Component::Update)) != reinterpret_cast<void*>(probe.*(&Component::Update)))
    flags |= kUpdate;
  if (reinterpret_cast<void*>(c->*(&Component::FixedUpdate)) !=
      reinterpret_cast<void*>(probe.*(&Component::FixedUpdate)))
    flags |= kFixedUpdate;
  if (reinterpret_cast<void*>(c->*(&Component::LateUpdate)) !=
      reinterpret_cast<void*>(probe.*(&Component::LateUpdate)))
    flags |= kLateUpdate;
  return flags;
#pragma GCC diagnostic pop
#else
  return kUpdate | kFixedUpdate | kLateUpdate;
#endif
}

// Pre-order walk: parent first, children in order.
template <class Fn>
void Walk(GameObject* object, Fn&& fn) {
  // Runs before the children are copied, so children that fn adds to this object are walked too.
  fn(object);
  // Copy: a hook may add or remove children while we walk.
  std::vector<Transform*> children = object->transform()->children();
  for (Transform* child : children) Walk(child->gameObject(), fn);
}
}  // namespace

World::World() = default;
World::~World() { Clear(); }

World* World::Current() { return currentWorld; }
// Takes no ownership, and ~World does not reset the pointer, so the caller has to do that when the
// world goes away.
void World::SetCurrent(World* world) { currentWorld = world; }

// Hands ownership to objects_ and returns a plain pointer. The transform must not be null. No hook
// runs here; that is left to RunCreationHooks, once the hierarchy is built.
GameObject* World::CreateObject(std::string name, Transform* parent, std::unique_ptr<Transform> transform) {
  auto object = std::unique_ptr<GameObject>(new GameObject());
  GameObject* raw = object.get();
  raw->name_ = std::move(name);
  raw->sceneHandle_ = activeSceneHandle_;
  transform->gameObject_ = raw;
  // A transform counts as awoken and started from the outset and never enters behaviours_; the
  // hook paths pass it over by this flag.
  transform->isTransform_ = true;
  transform->awoken_ = true;
  transform->started_ = true;
  raw->transform_ = transform.get();
  raw->components_.push_back(std::move(transform));
  raw->worldIndex_ = objects_.size();
  objects_.push_back(std::move(object));
  if (!parent) {
    AddRoot(raw->transform_);
  } else {
    raw->transform_->parent_ = parent;
    parent->children_.push_back(raw->transform_);
    // A child takes its parent's active state, so under an inactive parent its components get no
    // Awake until the first activation.
    raw->activeInHierarchy_ = parent->gameObject()->activeInHierarchy();
    raw->sceneHandle_ = parent->gameObject()->sceneHandle_;
  }
  return raw;
}

void World::RunCreationHooks(GameObject* root) {
  Walk(root, [&](GameObject* object) {
    // Components skipped here are not even registered; SetActiveInHierarchy sends them to
    // OnComponentAdded when the object becomes active.
    if (!object->activeInHierarchy_ || !object->IsAlive()) return;
    std::vector<Component*> components;
    for (auto& c : object->components_) components.push_back(c.get());
    for (Component* c : components) {
      if (c->isTransform_ || c->destroyed_) continue;
      OnComponentAdded(c);
      if (!object->activeInHierarchy_) break;  // a hook deactivated it
    }
  });
}

void World::AddRoot(Transform* t) {
  t->rootIndex_ = roots_.size();
  roots_.push_back(t);
}

// Leaves a nullptr in the slot instead of erasing it, which keeps the order and rootIndex_ of the
// other roots valid until CompactRoots. The slot is compared with t first, so a transform that is
// not a root leaves the list as it is.
void World::RemoveRoot(Transform* t) {
  if (t->rootIndex_ < roots_.size() && roots_[t->rootIndex_] == t) {
    roots_[t->rootIndex_] = nullptr;
    rootsDirty_ = true;
  }
  t->rootIndex_ = SIZE_MAX;
}

// Closes the gaps in place; out never passes the slot being read. [A, nullptr, B] becomes [A, B],
// and B's rootIndex_ goes from 2 to 1.
void World::CompactRoots() {
  if (!rootsDirty_) return;
  size_t out = 0;
  for (Transform* t : roots_) {
    if (!t) continue;
    t->rootIndex_ = out;
    roots_[out++] = t;
  }
  roots_.resize(out);
  rootsDirty_ = false;
}

// Runs again at every activation through SetActiveInHierarchy, so each step guards itself:
// registration by behaviourIndex_, Awake by awoken_, OnEnable by enableNotified_.
void World::OnComponentAdded(Component* c) {
  if (c->isTransform_) return;
  if (c->behaviourIndex_ == SIZE_MAX) {
    c->behaviourIndex_ = behaviours_.size();
    // behaviours_ and hookFlags_ must grow together, since RunHook reads both with one index.
    behaviours_.push_back(c);
    hookFlags_.push_back(HookFlags(c));
  }
  GameObject* object = c->gameObject_;
  if (!object->activeInHierarchy_) return;  // Awake waits for the first activation
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  // Tested afresh because Awake may have disabled or destroyed the component or deactivated its
  // object.
  if (c->enabled_ && !c->destroyed_ && object->activeInHierarchy_) CallEnable(c);
}

// enableNotified_ pairs the hooks: OnEnable is not repeated without an OnDisable in between, and
// OnDisable comes only after an OnEnable.
void World::CallEnable(Component* c) {
  if (c->enableNotified_) return;
  c->enableNotified_ = true;
  // The component's own pendingStart_ flag keeps a disable and re-enable before the next RunStarts
  // from listing it twice.
  if (!c->started_ && !c->pendingStart_) {
    c->pendingStart_ = true;
    pendingStart_.push_back({c, c->life()});
  }
  c->OnEnable();
}

void World::CallDisable(Component* c) {
  if (!c->enableNotified_) return;
  c->enableNotified_ = false;
  c->OnDisable();
}

void World::SetActive(GameObject* object, bool active) {
  if (object->activeSelf_ == active) return;
  object->activeSelf_ = active;
  Transform* parent = object->transform_->parent();
  bool parentActive = !parent || parent->gameObject()->activeInHierarchy_;
  SetActiveInHierarchy(object, parentActive);
}

void World::SetActiveInHierarchy(GameObject* object, bool parentActive) {
  bool now = parentActive && object->activeSelf_;
  // Under an inactive parent, turning activeSelf_ on still gives now = false, the old state, so no
  // hook runs and the children are left alone.
  if (now == object->activeInHierarchy_) return;
  object->activeInHierarchy_ = now;
  std::vector<Component*> components;
  for (auto& c : object->components_) components.push_back(c.get());
  for (Component* c : components) {
    if (c->isTransform_ || c->destroyed_) continue;
    if (now) {
      OnComponentAdded(c);
    } else {
      ++c->routineEpoch_;  // deactivation ends the object's routines
      CallDisable(c);
    }
  }
  std::vector<Transform*> children = object->transform_->children();
  for (Transform* child : children) SetActiveInHierarchy(child->gameObject(), now);
}

void World::SetComponentEnabled(Component* c, bool on) {
  if (c->enabled_ == on) return;
  c->enabled_ = on;
  // On an inactive object, or before Awake, only the flag changes; OnComponentAdded reads it at
  // activation and calls OnEnable then.
  if (c->isTransform_ || c->destroyed_ || !c->gameObject_->activeInHierarchy_ || !c->awoken_) return;
  if (on)
    CallEnable(c);
  else
    CallDisable(c);
}

// Given a child, it warns but still marks the whole tree from the root down. UnloadSceneObjects
// later looks at the root's flag alone.
void World::MarkPersistent(GameObject* object) {
  GameObject* root = object->transform_->root()->gameObject();
  if (root != object) Log::Warning("DontDestroyOnLoad only works for root objects: " + object->name());
  Walk(root, [](GameObject* o) {
    o->persistent_ = true;
    o->sceneHandle_ = 0;
  });
}

void World::RunStarts() {
  // Components enabled by a Start wait for the next frame's pass.
  std::vector<PendingStart> batch;
  batch.swap(pendingStart_);
  ++iterating_;
  for (PendingStart& p : batch) {
    // The component may have been freed since it was listed, so its shared life is asked before
    // the pointer is used.
    if (!p.life->alive) continue;
    Component* c = p.component;
    // Cleared before the checks below, so that CallEnable can list a component that is passed over
    // now.
    c->pendingStart_ = false;
    if (c->destroyed_ || c->started_) continue;
    if (!c->isActiveAndEnabled()) continue;  // OnEnable lists it again
    c->started_ = true;
    c->Start();
  }
  --iterating_;
}

void World::RunHook(uint8_t flag, void (Component::*hook)()) {
  // A count, not a flag, because passes can nest. Above zero it holds back CompactBehaviours,
  // which would shift entries under the loop.
  ++iterating_;
  const size_t n = behaviours_.size();  // components added by a hook wait for the next pass
  for (size_t i = 0; i < n; ++i) {
    if (!(hookFlags_[i] & flag)) continue;
    // Fetched by index each time: a hook that adds a component may reallocate the vector, and one
    // that destroys a component leaves nullptr here.
    Component* c = behaviours_[i];
    if (c && c->started_ && c->enabled_ && !c->destroyed_ && c->gameObject_->activeInHierarchy_) (c->*hook)();
  }
  --iterating_;
}

void World::RunUpdates() { RunHook(kUpdate, &Component::Update); }
void World::RunFixedUpdates() { RunHook(kFixedUpdate, &Component::FixedUpdate); }
void World::RunLateUpdates() { RunHook(kLateUpdate, &Component::LateUpdate); }

// Asks for awoken_ where RunHook asks for started_, so fn also reaches components whose Start is
// still pending.
void World::ForEachActive(const std::function<void(Component&)>& fn) {
  ++iterating_;
  const size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = behaviours_[i];
    if (c && c->awoken_ && c->enabled_ && !c->destroyed_ && c->gameObject_->activeInHierarchy_) fn(*c);
  }
  --iterating_;
}

// Destroys nothing itself: a positive delay goes to delayed_, anything else to destroyQueue_, and
// FlushDestruction does the work.
void World::Destroy(Object* target, float delaySeconds) {
  if (!target || !target->IsAlive()) return;
  if (delaySeconds > 0) {
    delayed_.push_back({CurrentTime().time + delaySeconds, target, target->life()});
    return;
  }
  if (auto* object = dynamic_cast<GameObject*>(target)) {
    if (object->destroying_) return;
    // Set when queued, so a second request for the same object is dropped.
    object->destroying_ = true;
  } else if (auto* c = dynamic_cast<Component*>(target)) {
    if (c->isTransform_) {
      Log::Error("Destroying a Transform is not allowed; destroy its GameObject: " + c->name());
      return;
    }
    if (c->destroyed_) return;
  }
  destroyQueue_.push_back(target);
}

// Runs the hooks and frees the target before returning, so callers must not use the pointer
// afterwards. A transform is passed over without the error that Destroy logs.
void World::DestroyImmediate(Object* target) {
  if (!target || !target->IsAlive()) return;
  if (auto* object = dynamic_cast<GameObject*>(target)) {
    DestroyObjectNow(object);
  } else if (auto* c = dynamic_cast<Component*>(target)) {
    if (!c->isTransform_) DestroyComponentNow(c);
  }
}

void World::FlushDestruction(double now) {
  if (!delayed_.empty()) {
    std::vector<Delayed> due;
    std::erase_if(delayed_, [&](const Delayed& d) {
      if (d.life.expired() || !d.life.lock()->alive) return true;
      // 0.1f is really about 0.1000000015, so without the margin a 0.1 second delay asked for at
      // time 0 would miss the flush at now = 0.1.
      if (d.due <= now + 1e-5) {  // delays come as floats
        due.push_back(d);
        return true;
      }
      return false;
    });
    // With no delay Destroy only queues, so the loop below handles these targets within this same
    // call.
    for (auto& d : due)
      if (auto life = d.life.lock(); life && life->alive) Destroy(d.target, 0);
  }
  // Destruction hooks may ask for more destruction: drain until empty.
  while (!destroyQueue_.empty()) {
    std::vector<Object*> queue;
    queue.swap(destroyQueue_);
    // Taken before the batch starts, because one entry can free a later one, such as a parent
    // queued ahead of its child.
    std::vector<std::weak_ptr<Life>> lives;
    for (Object* o : queue) lives.push_back(o->life());
    for (size_t i = 0; i < queue.size(); ++i) {
      auto life = lives[i].lock();
      if (!life || !life->alive) continue;
      DestroyImmediate(queue[i]);
    }
  }
  if (behavioursDirty_ && iterating_ == 0) CompactBehaviours();
  CompactRoots();
}

// destroyed_ is set before the hooks, so a hook that asks for the same component again returns at
// once. A component that never got Awake gets no OnDisable or OnDestroy either.
void World::DestroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  c->destroyed_ = true;
  ++c->routineEpoch_;
  if (c->awoken_) {
    CallDisable(c);
    c->OnDestroy();
  }
  GameObject* object = c->gameObject_;
  ForgetBehaviour(c);
  auto owned = std::find_if(object->components_.begin(), object->components_.end(),
                            [c](const auto& p) { return p.get() == c; });
  if (owned != object->components_.end()) {
    // Moved out first, so that the destructor runs at the end of this block, when components_ no
    // longer has the entry.
    std::unique_ptr<Component> keep = std::move(*owned);
    object->components_.erase(owned);
  }
}

void World::DestroyObjectNow(GameObject* object) {
  // Children first, last child first, so that each OnDestroy still sees its parents.
  std::vector<Transform*> children = object->transform_->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if ((*it)->IsAlive()) DestroyObjectNow((*it)->gameObject());
  }
  object->destroying_ = true;
  std::vector<Component*> components;
  for (auto& c : object->components_)
    if (!c->isTransform_) components.push_back(c.get());
  // The components stay owned by the object during these hooks and are freed together with it in
  // Unregister.
  for (Component* c : components) {
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    ++c->routineEpoch_;
    if (c->awoken_) {
      CallDisable(c);
      c->OnDestroy();
    }
    ForgetBehaviour(c);
  }
  // Has to come before Unregister, which frees the transform.
  object->transform_->DetachFromParent();
  Unregister(object);
}

// Swap-removes in constant time: with four objects and index 1, the object in slot 3 moves to slot
// 1 and its worldIndex_ becomes 1. The order of objects_ therefore means nothing.
void World::Unregister(GameObject* object) {
  size_t index = object->worldIndex_;
  if (index >= objects_.size() || objects_[index].get() != object) return;
  // Held until the function returns, so the destructors run when objects_ and the indices are
  // consistent again.
  std::unique_ptr<GameObject> dying = std::move(objects_[index]);
  if (index + 1 != objects_.size()) {
    objects_[index] = std::move(objects_.back());
    objects_[index]->worldIndex_ = index;
  }
  objects_.pop_back();
}

// Only blanks the slot, since a pass may be running over behaviours_. The matching hookFlags_
// entry stays until compaction, keeping the two lists aligned.
void World::ForgetBehaviour(Component* c) {
  if (c->behaviourIndex_ < behaviours_.size() && behaviours_[c->behaviourIndex_] == c) {
    behaviours_[c->behaviourIndex_] = nullptr;
    behavioursDirty_ = true;
  }
  c->behaviourIndex_ = SIZE_MAX;
}

// Moves flags and components by the same steps: with slot 1 empty, slot 2 goes to 1 in both lists.
// Must not run during a pass.
void World::CompactBehaviours() {
  size_t out = 0;
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Component* c = behaviours_[i];
    if (!c) continue;
    c->behaviourIndex_ = out;
    hookFlags_[out] = hookFlags_[i];
    behaviours_[out++] = c;
  }
  behaviours_.resize(out);
  hookFlags_.resize(out);
  behavioursDirty_ = false;
}

// Goes from the last root to the first over a copy, testing each life, because an OnDestroy may
// take another root with it.
void World::UnloadSceneObjects() {
  std::vector<GameObject*> roots;
  for (Transform* t : roots_)
    if (t && !t->gameObject()->persistent_) roots.push_back(t->gameObject());
  std::vector<std::weak_ptr<Life>> lives;
  for (GameObject* r : roots) lives.push_back(r->life());
  for (size_t i = roots.size(); i-- > 0;)
    if (auto life = lives[i].lock(); life && life->alive) DestroyObjectNow(roots[i]);
  destroyQueue_.clear();
  // During a pass the gaps stay; ForgetBehaviour has set behavioursDirty_, so a later
  // FlushDestruction closes them.
  if (iterating_ == 0) CompactBehaviours();
  CompactRoots();
}

void World::Clear() {
  std::vector<GameObject*> roots;
  for (Transform* t : roots_)
    if (t) roots.push_back(t->gameObject());
  std::vector<std::weak_ptr<Life>> lives;
  for (GameObject* r : roots) lives.push_back(r->life());
  for (size_t i = roots.size(); i-- > 0;)
    if (auto life = lives[i].lock(); life && life->alive) DestroyObjectNow(roots[i]);
  // Frees whatever is left, such as objects that a hook created during the teardown; no hooks are
  // called for them from here.
  objects_.clear();
  roots_.clear();
  behaviours_.clear();
  hookFlags_.clear();
  pendingStart_.clear();
  destroyQueue_.clear();
  delayed_.clear();
}

// The order matters to Find, which takes the first match and so prefers the loaded scene to kept
// objects.
std::vector<Transform*> World::Roots() const {
  std::vector<Transform*> roots;
  roots.reserve(roots_.size());
  for (Transform* t : roots_)
    if (t && !t->gameObject()->persistent_) roots.push_back(t);
  for (Transform* t : roots_)
    if (t && t->gameObject()->persistent_) roots.push_back(t);
  return roots;
}

GameObject* World::Find(std::string_view nameOrPath) const {
  if (nameOrPath.empty()) return nullptr;
  if (nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
  size_t slash = nameOrPath.find('/');
  // For "/ui/panel/ok" the root must be named "ui" and Transform::Find gets "panel/ok". If no root
  // leads to an active match, the whole text is tried as a plain name below.
  if (slash != std::string_view::npos) {
    std::string_view first = nameOrPath.substr(0, slash);
    std::string_view rest = nameOrPath.substr(slash + 1);
    for (Transform* root : Roots()) {
      if (root->gameObject()->name() != first || !root->gameObject()->activeInHierarchy()) continue;
      Transform* t = root->Find(rest);
      // Transform::Find also returns inactive descendants, so the result is tested again.
      if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
    }
  }
  // A plain name: the first active object of that name, anywhere.
  std::function<GameObject*(Transform*)> search = [&](Transform* t) -> GameObject* {
    GameObject* o = t->gameObject();
    // Cuts off the whole subtree, not just this object.
    if (!o->activeInHierarchy() || o->IsDestroying()) return nullptr;
    if (o->name() == nameOrPath) return o;
    for (Transform* c : t->children())
      if (GameObject* hit = search(c)) return hit;
    return nullptr;
  };
  for (Transform* root : Roots())
    if (GameObject* hit = search(root)) return hit;
  return nullptr;
}

}  // namespace engine
