/*
 * Queues scene loads and carries them out one at a time. LoadScene and LoadSceneAsync only append
 * an operation to the shared state in S(); ProcessLoads prepares the front one, moves its progress
 * and passes it to Activate, which swaps the world's objects and then tells the listeners. Scenes
 * built by code are looked up before the installed source.
 */
#include "engine/core/scene_manager.h"

#include <map>

#include "engine/core/class_state.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace engine {
namespace {

struct SceneState {
  // Handle 0 means an invalid scene, so the unnamed start scene takes 1 and the first loaded one
  // gets 2.
  Scene active{"", 1};
  int nextHandle = 2;
  std::map<std::string, std::function<void()>> coded;
  std::shared_ptr<SceneSource> source;
  std::vector<std::shared_ptr<AsyncOperation>> pending;
  std::map<int, std::function<void(const Scene&)>> listeners;
  int nextListener = 1;
  double simulatedSeconds = 0;
};

SceneState& S() {
  // Built on the first call, so registrations made by static initializers work in whatever order
  // those run.
  static SceneState state;
  return state;
}

// Gives a coded scene non-null data, since ProcessLoads takes null data for a missing scene.
struct CodedScene {};

}  // namespace

Scene SceneManager::GetActiveScene() { return S().active; }

void SceneManager::LoadScene(const std::string& name) {
  auto op = LoadSceneAsync(name);
  op->allowSceneActivation = true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  op->name_ = name;
  S().pending.push_back(op);
  Log::Debug("scene load requested: " + name);
  return op;
}

void SceneManager::RegisterScene(const std::string& name, std::function<void()> build) {
  S().coded[name] = std::move(build);
}

void SceneManager::SetSceneSource(std::shared_ptr<SceneSource> source) { S().source = std::move(source); }

bool SceneManager::SceneExists(const std::string& name) {
  if (S().coded.count(name)) return true;
  return S().source && S().source->Prepare(name) != nullptr;
}

int SceneManager::AddSceneLoadedListener(std::function<void(const Scene&)> listener) {
  int id = S().nextListener++;
  S().listeners[id] = std::move(listener);
  return id;
}

void SceneManager::RemoveSceneLoadedListener(int id) { S().listeners.erase(id); }

void SceneManager::SetSimulatedLoadSeconds(double seconds) { S().simulatedSeconds = seconds; }

void SceneManager::ProcessLoads() {
  SceneState& s = S();
  if (s.pending.empty()) return;
  // One load at a time, in request order; a later request replaces nothing
  // until the earlier one has switched or failed.
  auto op = s.pending.front();
  const double now = CurrentTime().time;
  if (!op->prepared_) {
    // The clock starts when the operation reaches the front, not at the request; a negative value
    // marks it as not begun.
    if (op->started_ < 0) op->started_ = now;
    if (s.coded.count(op->name_)) {
      op->data_ = std::make_shared<CodedScene>();
    } else if (s.source) {
      op->data_ = s.source->Prepare(op->name_);
    }
    if (!op->data_) {
      Log::Error("Scene '" + op->name_ + "' could not be loaded: no such scene");
      op->failed_ = true;
      op->done_ = true;
      s.pending.erase(s.pending.begin());
      return;
    }
    op->prepared_ = true;
  }
  double elapsed = now - op->started_;
  if (s.simulatedSeconds > 0 && elapsed < s.simulatedSeconds) {
    // With 2 simulated seconds and 1 elapsed, progress is 0.9 * 1 / 2 = 0.45.
    op->progress_ = static_cast<float>(0.9 * elapsed / s.simulatedSeconds);
    return;
  }
  op->progress_ = 0.9f;
  // A held-back operation keeps its place at the front, so later requests wait behind it.
  if (!op->allowSceneActivation) return;
  s.pending.erase(s.pending.begin());
  Activate(*op);
}

void SceneManager::Activate(AsyncOperation& op) {
  SceneState& s = S();
  World* world = World::Current();
  if (!world) return;
  world->UnloadSceneObjects();
  Scene scene{op.name_, s.nextHandle++};
  // Set before the build, so that build code asking for the active scene gets the new one.
  s.active = scene;
  world->SetActiveSceneHandle(scene.handle);
  Log::Debug("scene loaded: " + scene.name);
  auto coded = s.coded.find(op.name_);
  if (coded != s.coded.end()) {
    coded->second();
  } else if (s.source) {
    s.source->Build(op.name_, op.data_);
  }
  op.data_.reset();
  op.progress_ = 1.0f;
  op.done_ = true;
  // Iterates over a copy, since a listener may add or remove listeners; one removed during the
  // loop is still called this time.
  auto listeners = s.listeners;
  for (auto& [id, fn] : listeners) fn(scene);
}

namespace {
const bool registered [[maybe_unused]] = ClassState::Register([] { SceneManager::Reset(); });
}  // namespace

void SceneManager::Reset() {
  SceneState& s = S();
  s = SceneState{};
}

}  // namespace engine
