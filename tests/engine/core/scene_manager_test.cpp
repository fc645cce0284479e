/*
 * Checks how scenes replace one another, directly or through a background load whose activation
 * can be held back. The fixture registers two scenes, each a function that creates one object, so
 * finding that object by name shows which scene is up. A load takes effect as frames are stepped,
 * so tests step after asking for it. Objects marked to be kept outlive the change, together with
 * their routines.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {

class SceneManagerTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    SceneManager::RegisterScene("One", [] { GameObject::Create("one-object"); });
    SceneManager::RegisterScene("Two", [] { GameObject::Create("two-object"); });
  }
};

TEST_F(SceneManagerTest, LoadSceneReplacesTheSceneAtTheEndOfTheFrame) {
  SceneManager::LoadScene("One");
  // The call merely asks for the load: the scene's object does not exist until the frame has been
  // stepped.
  EXPECT_EQ(GameObject::Find("one-object"), nullptr);
  StepFrames(1);
  EXPECT_NE(GameObject::Find("one-object"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "One");
  GameObject* kept = GameObject::Create("kept");
  DontDestroyOnLoad(kept);
  SceneManager::LoadScene("Two");
  StepFrames(1);
  EXPECT_EQ(GameObject::Find("one-object"), nullptr);
  EXPECT_NE(GameObject::Find("two-object"), nullptr);
  EXPECT_NE(GameObject::Find("kept"), nullptr);
}

TEST_F(SceneManagerTest, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
  SceneManager::SetSimulatedLoadSeconds(0.4);
  auto op = SceneManager::LoadSceneAsync("Two");
  op->allowSceneActivation = false;
  StepFrames(6);  // 0.1 s
  // A quarter of the simulated 0.4 s has passed, so progress must lie strictly between the two
  // bounds.
  EXPECT_GT(op->progress(), 0.1f);
  EXPECT_LT(op->progress(), 0.9f);
  AdvanceSeconds(1.0);
  // By now 1.1 s have passed, far beyond the simulated time, yet progress stops at 0.9 and the
  // operation is not done while activation is held back.
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(GameObject::Find("two-object"), nullptr) << "activation held back";
  op->allowSceneActivation = true;
  StepFrames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_NE(GameObject::Find("two-object"), nullptr);
}

TEST_F(SceneManagerTest, AnUnknownSceneIsLoggedAndTheCurrentSceneStays) {
  SceneManager::LoadScene("One");
  StepFrames(1);
  auto op = SceneManager::LoadSceneAsync("Nowhere");
  StepFrames(2);
  // A failed load must not unload anything: the object and the name of scene One are both checked
  // after it.
  EXPECT_TRUE(log().Contains("Scene 'Nowhere' could not be loaded"));
  EXPECT_NE(GameObject::Find("one-object"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "One");
}

TEST_F(SceneManagerTest, RoutinesOfAKeptObjectSurviveTheLoadTheyStarted) {
  struct Loader : Component {
    bool done = false;
    Routine CorLoad() {
      auto op = SceneManager::LoadSceneAsync("Two");
      op->allowSceneActivation = false;
      while (op->progress() < 0.9f) co_await NextFrame();
      op->allowSceneActivation = true;
      auto loaded = [op] { return op->isDone(); };
      co_await Until(loaded);
      done = true;
    }
  };
  SceneManager::LoadScene("One");
  StepFrames(1);
  GameObject* keeper = GameObject::Create("keeper");
  // Without this the load would destroy the object and end its routine with it, so done would
  // never be set.
  DontDestroyOnLoad(keeper);
  auto* loader = keeper->AddComponent<Loader>();
  loader->StartRoutine(loader->CorLoad());
  StepFrames(5);
  EXPECT_TRUE(loader->done);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Two");
}

}  // namespace
}  // namespace engine
