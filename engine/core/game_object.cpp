/*
 * Passes creation, activation, lookup by name and destruction on to the current World, and walks
 * the object tree itself for tag searches, component visits and paths. Without a World, the calls
 * that need one return null or an empty list or do nothing; creation also logs an error. An object
 * owns its components from the moment they are added, with or without a World.
 */
#include "engine/core/game_object.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return CreateWithTransform(std::move(name), parent, std::make_unique<Transform>());
}

GameObject* GameObject::CreateWithTransform(std::string name, Transform* parent, std::unique_ptr<Transform> transform) {
  World* world = World::Current();
  if (!world) {
    Log::Error("GameObject::Create without a running engine: " + name);
    return nullptr;
  }
  return world->CreateObject(std::move(name), parent, std::move(transform));
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (World* w = World::Current()) w->SetActive(this, active);
}

Component* GameObject::AddComponentDeferred(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  // Set before the World hears of the component, so hooks can already reach their object.
  raw->gameObject_ = this;
  components_.push_back(std::move(component));
  return raw;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component* raw = AddComponentDeferred(std::move(component));
  // Without a World the component is still attached, but nothing is notified of it.
  if (World* w = World::Current()) w->OnComponentAdded(raw);
  return raw;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
  World* w = World::Current();
  return w ? w->Find(nameOrPath) : nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  auto all = FindGameObjectsWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  World* w = World::Current();
  if (!w) return out;
  std::function<void(Transform*)> walk = [&](Transform* t) {
    GameObject* o = t->gameObject();
    // Returning here skips the whole subtree, so children of an object being destroyed are not
    // found either, even if they are not marked themselves.
    if (!o->activeInHierarchy() || o->IsDestroying()) return;
    if (o->tag() == tag) out.push_back(o);
    for (Transform* c : t->children()) walk(c);
  };
  for (Transform* root : w->Roots()) walk(root);
  return out;
}

// A true from the visitor passes up through every level of the recursion and ends the walk. The
// visitor must not add components to the object being visited: that may reallocate the list this
// loop runs over.
void GameObject::VisitHierarchy(bool includeInactive, const std::function<bool(Component*)>& visit) const {
  std::function<bool(const GameObject*)> walk = [&](const GameObject* o) {
    // Applies to the starting object too: if it is inactive, nothing is visited unless inactive
    // ones are asked for.
    if (!includeInactive && !o->activeInHierarchy_) return false;
    for (const auto& c : o->components_)
      if (!c->destroyed_ && visit(c.get())) return true;
    for (Transform* child : o->transform_->children())
      if (walk(child->gameObject())) return true;
    return false;
  };
  walk(this);
}

void GameObject::VisitParents(const std::function<bool(Component*)>& visit) const {
  // Unlike VisitHierarchy, this does not check the active flag, so components of inactive parents
  // are visited as well.
  for (Transform* t = transform_; t; t = t->parent())
    for (const auto& c : t->gameObject()->components_)
      if (!c->destroyed_ && visit(c.get())) return;
}

std::string GameObject::HierarchyPath() const {
  std::string path = name_;
  // Each parent goes in front: "ok_btn", then "Panel/ok_btn", then "Canvas/Panel/ok_btn".
  for (Transform* p = transform_->parent(); p; p = p->parent()) path = p->gameObject()->name() + "/" + path;
  return path;
}

void Destroy(Object* target, float delaySeconds) {
  if (World* w = World::Current()) w->Destroy(target, delaySeconds);
}

void DestroyImmediate(Object* target) {
  if (World* w = World::Current()) w->DestroyImmediate(target);
}

void DontDestroyOnLoad(GameObject* object) {
  if (World* w = World::Current(); w && object) w->MarkPersistent(object);
}

}  // namespace engine
