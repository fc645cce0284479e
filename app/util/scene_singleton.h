// The base of the long-lived managers: one component T on a scene object of
// its own, made on first use and kept across scene loads.
//
//   class QBSoundManager : public SceneSingleton<QBSoundManager> {
//     void Awake() override { SceneSingleton::Awake(); ... }
//   };
//   QBSoundManager::Instance()->PlayBGM(path);
//
// The scene object is named after T's qualified C++ name with "." between the
// namespaces: "Quorbel.Util.QBSoundManager".
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace Quorbel::Util {

/// T's qualified name with "::" written as ".".
inline std::string SingletonObjectName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
  for (size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at + 1)) name.replace(at, 2, ".");
  return name;
}

template <class T>
class SceneSingleton : public engine::Component {
 public:
  static constexpr int nFrameRate = 60;

  /// The one T, made with its scene object on the first call (and again after
  /// that object was destroyed); nullptr without a running engine.
  static T* Instance() {
    if (!_instance) {
      std::lock_guard<std::mutex> lock(_syncobj);
      if (!_instance) Create();
    }
    return _instance.get();
  }
  /// The one T when it exists; never makes it (for questions that must not
  /// start a manager as a side effect).
  static T* Existing() { return _instance.get(); }

 protected:
  /// Derived managers call this first in their own Awake.
  void Awake() override {
    engine::Application::SetVSyncCount(0);
    engine::Application::SetTargetFrameRate(nFrameRate);
  }

 private:
  static void Create() {
    static const bool registered [[maybe_unused]] = engine::ClassState::Register([] { _instance.reset(); });
    engine::GameObject* object = engine::GameObject::Create(SingletonObjectName(typeid(T)));
    if (!object) return;  // no running engine (logged); Instance() stays empty
    engine::DontDestroyOnLoad(object);
    // The instance is known before T's Awake runs, so an Awake that asks for
    // Instance() gets this one instead of making a second.
    T* component = static_cast<T*>(object->AddComponentDeferred(std::make_unique<T>()));
    _instance = component;
    if (engine::World* world = engine::World::Current()) world->OnComponentAdded(component);
  }

  // Main thread only; the lock guards only the creation.
  inline static engine::Ref<T> _instance;
  inline static std::mutex _syncobj;
};

}  // namespace Quorbel::Util
