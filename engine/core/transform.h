// Position, rotation and scale of a scene object, its parent and its children
// in order. Every GameObject has exactly one, made with it.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Transform : public Component {
 public:
  Transform() = default;
  ~Transform() override;
  const char* TypeName() const override { return "Transform"; }

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p);
  Vector3 localEulerAngles() const { return localEuler_; }
  void SetLocalEulerAngles(Vector3 degrees);
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s);

  /// World position (the origin of this transform in world space).
  Vector3 position() const;
  void SetPosition(Vector3 world);
  /// World rotation as Euler angles (sum along the parents; exact for the 2D
  /// turns scenes use).
  Vector3 eulerAngles() const;
  void SetEulerAngles(Vector3 world);
  /// Scale along the parents (component-wise product).
  Vector3 lossyScale() const;

  const Matrix4& localToWorldMatrix() const;
  Matrix4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
  Vector3 TransformPoint(Vector3 local) const { return localToWorldMatrix().MultiplyPoint(local); }
  Vector3 InverseTransformPoint(Vector3 world) const { return worldToLocalMatrix().MultiplyPoint(world); }
  void Translate(Vector3 delta) { SetLocalPosition(localPosition_ + delta); }

  Transform* parent() const { return parent_; }
  /// Moves this transform under another (nullptr: to the scene root). With
  /// worldPositionStays the world position is kept, else the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  /// Finds a descendant by name or by a path of names ("root/ok_btn"),
  /// inactive objects included. nullptr when there is none.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;
  Transform* root();

 protected:
  /// Called when this transform's world matrix changed (moved, or a parent moved).
  virtual void OnTransformChanged() {}

 private:
  friend class GameObject;
  friend class World;
  void MarkDirty();
  void DetachFromParent();

  Vector3 localPosition_{};
  Vector3 localEuler_{};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Matrix4 world_;
  mutable bool dirty_ = true;
  size_t rootIndex_ = SIZE_MAX;  // slot in the world's root list while a root
};

}  // namespace engine
