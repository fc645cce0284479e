// Scenes: loaded by name at once (at the end of the frame) or in the
// background, with progress up to 0.9 and activation held back until allowed.
// Loading replaces the scene; objects kept across loads survive.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Scene {
  std::string name;
  int handle = 0;
  bool IsValid() const { return handle != 0; }
};

class AsyncOperation {
 public:
  /// 0 to 0.9 while loading; 0.9 while activation is held back; 1 when done.
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  /// While false the load stops at 0.9 and the current scene stays.
  bool allowSceneActivation = true;
  const std::string& sceneName() const { return name_; }

 private:
  friend class SceneManager;
  std::string name_;
  float progress_ = 0;
  bool done_ = false;
  bool prepared_ = false;
  bool failed_ = false;
  double started_ = -1;
  std::shared_ptr<void> data_;
};

/// Where scenes come from: code-built scenes registered by name, and a source
/// for scene files (the data module installs one reading JSON).
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  /// Reads what the scene needs. nullptr (after a log line) when there is no such scene.
  virtual std::shared_ptr<void> Prepare(const std::string& name) = 0;
  /// Builds the prepared scene's objects into the world, creation hooks included.
  virtual void Build(const std::string& name, const std::shared_ptr<void>& prepared) = 0;
};

class SceneManager {
 public:
  static Scene GetActiveScene();
  /// Replaces the scene at the end of this frame.
  static void LoadScene(const std::string& name);
  /// Starts a background load; progress rises to 0.9, then the scene switches
  /// at the end of the first frame in which allowSceneActivation is true.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

  /// A scene built by code. Takes precedence over scene files of the same name.
  static void RegisterScene(const std::string& name, std::function<void()> build);
  static void SetSceneSource(std::shared_ptr<SceneSource> source);
  static bool SceneExists(const std::string& name);

  /// Called after each scene switch with the new scene.
  static int AddSceneLoadedListener(std::function<void(const Scene&)> listener);
  static void RemoveSceneLoadedListener(int id);

  /// Stretches the background phase of every load to this many seconds of
  /// scaled time (progress rising evenly to 0.9), so that slow loads can be
  /// tried on a fast machine and in tests. 0 = as fast as it goes.
  static void SetSimulatedLoadSeconds(double seconds);

  /// The frame loop calls this at the end of every frame.
  static void ProcessLoads();
  /// Forgets every registration and pending load (engine shutdown, tests).
  static void Reset();

 private:
  static void Activate(AsyncOperation& op);
};

}  // namespace engine
