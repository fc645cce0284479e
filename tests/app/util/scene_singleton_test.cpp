#include "app/util/scene_singleton.h"

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {

// Managers of the tests, named as the app's own are.
class FakeSoundManager : public SceneSingleton<FakeSoundManager> {
 public:
  int awakes = 0;
  void Awake() override {
    SceneSingleton::Awake();
    ++awakes;
  }
};

class FakePopupManager : public SceneSingleton<FakePopupManager> {};

// Asks for itself while it is being made, as a manager whose creation step
// calls into its own static operations does.
class SelfAskingManager : public SceneSingleton<SelfAskingManager> {
 public:
  SelfAskingManager* seenInAwake = nullptr;
  void Awake() override {
    SceneSingleton::Awake();
    seenInAwake = Instance();
  }
};

namespace {

class SceneSingletonTest : public engine::testing::EngineTest {
 protected:
  static int ObjectsNamed(const std::string& name) {
    int n = 0;
    for (engine::Transform* root : engine::World::Current()->Roots())
      if (root && root->gameObject()->name() == name && !root->gameObject()->IsDestroying()) ++n;
    return n;
  }
};

TEST_F(SceneSingletonTest, AskingTwiceGivesTheSameComponentOnOneNamedObject) {
  FakeSoundManager* first = FakeSoundManager::Instance();
  FakeSoundManager* second = FakeSoundManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->awakes, 1);
  EXPECT_EQ(first->gameObject()->name(), "Quorbel.Util.FakeSoundManager");
  EXPECT_EQ(ObjectsNamed("Quorbel.Util.FakeSoundManager"), 1);
  EXPECT_NE(static_cast<void*>(FakePopupManager::Instance()), static_cast<void*>(first)) << "one instance per type";
}

TEST_F(SceneSingletonTest, SurvivesASceneLoad) {
  engine::SceneManager::RegisterScene("Next", [] { engine::GameObject::Create("next-object"); });
  FakeSoundManager* manager = FakeSoundManager::Instance();
  engine::Ref<FakeSoundManager> held(manager);
  engine::Ref<engine::GameObject> sceneObject(engine::GameObject::Create("scene-object"));
  engine::SceneManager::LoadScene("Next");
  StepFrames(2);
  ASSERT_NE(engine::GameObject::Find("next-object"), nullptr);
  EXPECT_FALSE(sceneObject) << "the scene was replaced";
  EXPECT_TRUE(held);
  EXPECT_EQ(FakeSoundManager::Instance(), manager);
}

TEST_F(SceneSingletonTest, CreationSetsSixtyFramesWithoutVerticalSync) {
  engine::Application::SetTargetFrameRate(30);
  engine::Application::SetVSyncCount(1);
  FakeSoundManager::Instance();
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  EXPECT_EQ(engine::Application::vSyncCount(), 0);

  // A later manager sets the same again.
  engine::Application::SetTargetFrameRate(30);
  engine::Application::SetVSyncCount(2);
  FakePopupManager::Instance();
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  EXPECT_EQ(engine::Application::vSyncCount(), 0);
}

TEST_F(SceneSingletonTest, AnInstanceAskedForDuringItsOwnCreationIsTheOneBeingMade) {
  SelfAskingManager* manager = SelfAskingManager::Instance();
  EXPECT_EQ(manager->seenInAwake, manager);
  EXPECT_EQ(ObjectsNamed("Quorbel.Util.SelfAskingManager"), 1);
}

TEST_F(SceneSingletonTest, ADestroyedInstanceIsMadeAgainInsteadOfDangling) {
  FakeSoundManager* first = FakeSoundManager::Instance();
  engine::DestroyImmediate(first->gameObject());
  FakeSoundManager* again = FakeSoundManager::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->IsAlive());
  EXPECT_EQ(again->awakes, 1);
  EXPECT_EQ(ObjectsNamed("Quorbel.Util.FakeSoundManager"), 1);
}

TEST(SceneSingletonWithoutEngine, GivesNothingInsteadOfCrashing) {
  engine::LogCapture log;
  EXPECT_EQ(FakePopupManager::Instance(), nullptr);
  EXPECT_TRUE(log.Contains("without a running engine"));
}

}  // namespace
}  // namespace Quorbel::Util
