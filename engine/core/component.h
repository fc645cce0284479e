// One behaviour on one GameObject, with the hooks the frame loop calls:
// Awake at creation, OnEnable, Start before the object's first frame, Update
// each frame, FixedUpdate each fixed step, LateUpdate late in the frame,
// OnDisable, OnDestroy, focus/pause and trigger contacts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class FieldReader;
class Collider2D;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& name() const;

  /// The name under which the component registry knows the type.
  virtual const char* TypeName() const { return "Component"; }
  /// Reads the fields a template sets; unknown fields are ignored.
  virtual void Deserialize(FieldReader& in) {}

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  /// Starts a routine on this component; it runs at once to its first wait and
  /// ends when the object is deactivated or destroyed. An inactive object
  /// starts nothing (logged), as it would never be resumed.
  RoutineHandle StartRoutine(Routine routine, const char* debugName = nullptr);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();
  /// Number of routines of this component that are still running.
  int RunningRoutineCount() const;

  // Hooks. Public so that the engine's systems can call them; scene code
  // overrides them.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool hasFocus) {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}
  virtual void OnTriggerEnter2D(Collider2D& other) {}
  virtual void OnTriggerStay2D(Collider2D& other) {}
  virtual void OnTriggerExit2D(Collider2D& other) {}

 private:
  friend class GameObject;
  friend class World;
  friend class RoutineScheduler;
  friend struct RoutineEntry;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;  // OnEnable delivered and OnDisable not yet
  bool destroyed_ = false;       // destruction asked; OnDestroy pending or done
  bool isTransform_ = false;
  bool pendingStart_ = false;    // in the world's start list
  size_t behaviourIndex_ = SIZE_MAX;  // slot in the world's behaviour list
  uint32_t routineEpoch_ = 0;    // bumped to end every routine of this component
};

}  // namespace engine

// Brings GameObject (which defines the template members above) and Transform along.
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
