/*
 * Keeps each object's local position, angles and scale, its place in the hierarchy, and a world
 * matrix computed on demand. Changes to local values or to the parent go through MarkDirty, which
 * flags the whole subtree; localToWorldMatrix rebuilds only when flagged. A transform is listed
 * either among its parent's children or among the world's roots, and SetParent moves it between
 * those lists.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

Transform::~Transform() = default;

void Transform::SetLocalPosition(Vector3 p) {
  if (p == localPosition_) return;
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalEulerAngles(Vector3 degrees) {
  if (degrees == localEuler_) return;
  localEuler_ = degrees;
  MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
  if (s == localScale_) return;
  localScale_ = s;
  MarkDirty();
}

void Transform::MarkDirty() {
  if (!dirty_) {
    dirty_ = true;
  }
  OnTransformChanged();
  // Goes on through children that are already dirty, so every descendant gets OnTransformChanged;
  // the cost of a move grows with the subtree.
  for (Transform* child : children_) child->MarkDirty();
}

const Matrix4& Transform::localToWorldMatrix() const {
  // A clean matrix needs no look at the parents: building it cleaned them, and any later change
  // above would have flagged this one.
  if (dirty_) {
    Matrix4 local = Matrix4::TRS(localPosition_, localEuler_, localScale_);
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

Vector3 Transform::position() const {
  const Matrix4& m = localToWorldMatrix();
  return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

void Transform::SetPosition(Vector3 world) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

Vector3 Transform::eulerAngles() const {
  Vector3 e = localEuler_;
  // Angles add up per axis along the chain: 45 under a parent at 30 reads 75. SetEulerAngles
  // subtracts the same sum.
  for (Transform* p = parent_; p; p = p->parent_) e += p->localEuler_;
  return e;
}

void Transform::SetEulerAngles(Vector3 world) {
  Vector3 parentEuler = parent_ ? parent_->eulerAngles() : Vector3{};
  SetLocalEulerAngles(world - parentEuler);
}

Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
  return s;
}

void Transform::DetachFromParent() {
  if (parent_) {
    // Leaves the transform in no list, so a caller that keeps it must insert it again, as
    // SetParent does.
    std::erase(parent_->children_, this);
    parent_ = nullptr;
  } else if (World* w = World::Current()) {
    w->RemoveRoot(this);
  }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && (parent == this || parent->IsChildOf(this))) return;  // would make a cycle
  // World values are read before the parent changes, as they are derived from the old chain.
  Vector3 worldPos = position();
  Vector3 worldEuler = eulerAngles();
  Vector3 worldScale = lossyScale();
  DetachFromParent();
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(this);
  } else if (World* w = World::Current()) {
    w->AddRoot(this);
  }
  if (worldPositionStays) {
    // Writes the fields directly rather than through the setters, so that the single MarkDirty
    // below covers all three.
    localPosition_ = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
    localEuler_ = parent ? worldEuler - parent->eulerAngles() : worldEuler;
    Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
    // A world scale of 6 under a parent scale of 2 becomes 3 locally; an axis on which the
    // parent's scale is 0 gets 0 instead of a division by zero.
    localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                   ps.z != 0 ? worldScale.z / ps.z : 0};
  }
  MarkDirty();
  if (World* w = World::Current()) {
    GameObject* o = gameObject();
    bool parentActive = !parent || parent->gameObject()->activeInHierarchy();
    // A transform that becomes a root keeps the scene handle it had.
    if (parent) o->sceneHandle_ = parent->gameObject()->sceneHandle_;
    w->SetActiveInHierarchy(o, parentActive);
  }
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  const std::vector<Transform*>* list = nullptr;
  // Declared outside the branch, so that list still points at live data during the search.
  std::vector<Transform*> roots;
  if (parent_) {
    list = &parent_->children_;
  } else if (World* w = World::Current()) {
    roots = w->Roots();
    list = &roots;
  }
  if (!list) return 0;
  auto it = std::find(list->begin(), list->end(), this);
  return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;  // root order follows creation order
  auto& list = parent_->children_;
  std::erase(list, this);
  // The index counts places after the removal: moving A to 2 in A B C leaves B C, then gives B C
  // A. Larger values end up last.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
  // Order does not enter the matrix, so nothing is marked dirty.
  OnTransformChanged();
}

void Transform::SetAsLastSibling() {
  if (!parent_) return;
  SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts and "." stay in place, so "a//b/./c" finds the same as "a/b/c", and an empty
    // path returns this transform.
    if (part.empty() || part == ".") continue;
    const Transform* next = nullptr;
    if (part == "..") {
      next = at->parent_;
    } else {
      // Searches direct children only; among equal names the first in sibling order wins, active
      // or not.
      for (Transform* child : at->children_)
        if (child->gameObject()->name() == part) {
          next = child;
          break;
        }
    }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Transform*>(at);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  // Starts at itself, so a transform counts as its own child; a null ancestor gives false.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

}  // namespace engine
