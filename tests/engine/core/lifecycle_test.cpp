/*
 * Checks the order and number of component hooks as objects are created, switched off and on,
 * destroyed and stepped through frames, and also object lookups and what survives a scene unload.
 * Recorder components append "id.Hook" to one shared list. A test builds objects, steps the
 * harness by whole frames and compares that list, clearing it in between so that just the hooks of
 * the next step are counted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {

// Shared by the Recorders in call order. It outlives a single test, so SetUp empties it.
std::vector<std::string> calls;

class Recorder : public Component {
 public:
  std::string id;
  explicit Recorder(std::string i = "") : id(std::move(i)) {}
  void Awake() override { calls.push_back(id + ".Awake"); }
  void OnEnable() override { calls.push_back(id + ".OnEnable"); }
  void Start() override { calls.push_back(id + ".Start"); }
  void Update() override { calls.push_back(id + ".Update"); }
  void LateUpdate() override { calls.push_back(id + ".LateUpdate"); }
  void FixedUpdate() override { calls.push_back(id + ".FixedUpdate"); }
  void OnDisable() override { calls.push_back(id + ".OnDisable"); }
  void OnDestroy() override { calls.push_back(id + ".OnDestroy"); }
};

class LifecycleTest : public testing::EngineTest {
 protected:
  void SetUp() override { calls.clear(); }
  // root -> (a -> a1), b ; components added deferred, as the template builder does
  GameObject* BuildHierarchy() {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root->transform());
    GameObject::Create("a1", a->transform());
    GameObject::Create("b", root->transform());
    for (const char* n : {"root", "root/a", "root/a/a1", "root/b"}) {
      std::string path = n;
      // substr(5) cuts off "root/", because Find on a transform takes a path below that transform:
      // "root/a/a1" is looked up as "a/a1".
      GameObject* o = path == "root" ? root : root->transform()->Find(path.substr(5))->gameObject();
      // The ids are the object name plus 1 or 2, so object "a" gets "a1" and "a2" while object
      // "a1" gets "a11" and "a12". In the expected lists "a1.Awake" therefore belongs to object
      // "a".
      o->AddComponentDeferred(std::make_unique<Recorder>(o->name() + "1"));
      o->AddComponentDeferred(std::make_unique<Recorder>(o->name() + "2"));
    }
    return root;
  }
};

TEST_F(LifecycleTest, CreationHooksRunInHierarchyOrderThenStartBeforeFirstUpdate) {
  GameObject* root = BuildHierarchy();
  EXPECT_TRUE(calls.empty()) << "deferred components get no hook before the pass";
  engine().world().RunCreationHooks(root);
  // A parent comes before its children, and a's subtree is finished before b begins. Within an
  // object, a component gets both Awake and OnEnable before the next component gets its Awake.
  const std::vector<std::string> creation = {
      "root1.Awake", "root1.OnEnable", "root2.Awake", "root2.OnEnable", "a1.Awake",  "a1.OnEnable",
      "a2.Awake",    "a2.OnEnable",    "a11.Awake",   "a11.OnEnable",   "a12.Awake", "a12.OnEnable",
      "b1.Awake",    "b1.OnEnable",    "b2.Awake",    "b2.OnEnable"};
  EXPECT_EQ(calls, creation);
  calls.clear();
  StepFrames(1);
  // Four objects with two recorders make 8 starts and 8 updates, so at least 16 entries.
  ASSERT_GE(calls.size(), 16u);
  // All starts come before any update of the frame.
  auto firstUpdate = std::find_if(calls.begin(), calls.end(),
                                  [](const std::string& s) { return s.ends_with(".Update"); });
  // Searching from the back finds the last start, and base() then points one past it. The left
  // side below is thus the index of the last start plus one, which is why the right side also adds
  // one. With starts at 0 to 7 and the first update at 8, it compares 8 < 9.
  auto lastStart = std::find_if(calls.rbegin(), calls.rend(),
                                [](const std::string& s) { return s.ends_with(".Start"); });
  EXPECT_LT(std::distance(calls.begin(), lastStart.base()), std::distance(calls.begin(), firstUpdate) + 1);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](auto& s) { return s.ends_with(".Start"); }), 8);
}

TEST_F(LifecycleTest, InactiveObjectAwakensOnFirstActivation) {
  GameObject* o = GameObject::Create("o");
  o->SetActive(false);
  // A component added to an inactive object gets no hook, not even Awake.
  o->AddComponent<Recorder>("r");
  EXPECT_TRUE(calls.empty());
  StepFrames(2);
  EXPECT_TRUE(calls.empty()) << "no start or update while inactive";
  o->SetActive(true);
  StepFrames(1);
  std::vector<std::string> expected = {"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"};
  // Fixed steps follow the clock and not the frame count, so they are taken out before the exact
  // order is compared.
  calls.erase(std::remove(calls.begin(), calls.end(), "r.FixedUpdate"), calls.end());
  EXPECT_EQ(calls, expected);
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesChildrenAndDestroyIsDeferred) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c", parent->transform());
  child->AddComponent<Recorder>("c");
  StepFrames(1);
  calls.clear();
  parent->SetActive(false);
  EXPECT_EQ(calls, std::vector<std::string>{"c.OnDisable"});
  EXPECT_FALSE(child->activeInHierarchy());
  // Switching off the parent leaves the child's own flag alone, which is how the child comes back
  // when the parent is switched on again.
  EXPECT_TRUE(child->activeSelf());
  parent->SetActive(true);
  // Drops the hooks from switching the parent on, so the single OnDisable counted at the end comes
  // from the destruction.
  calls.clear();
  Ref<GameObject> ref(parent);
  Destroy(parent);
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  EXPECT_TRUE(calls.empty());
  StepFrames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "c.OnDestroy"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "c.OnDisable"), 1);
}

TEST_F(LifecycleTest, DelayedDestroyHappensOnTheFirstFrameAtOrPastTheDelay) {
  GameObject* o = GameObject::Create("late");
  Ref<GameObject> ref(o);
  // At 60 frames a second the delay ends with frame 30: 29/60 s is about 0.483 and still short of
  // it.
  Destroy(o, 0.5f);
  StepFrames(29);  // t = 29/60 s
  EXPECT_TRUE(ref);
  StepFrames(1);  // t = 0.5 s
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, FixedStepsFollowTheClock) {
  GameObject* o = GameObject::Create("f");
  o->AddComponent<Recorder>("f");
  StepFrames(60);  // one second of frames at 60 fps
  // Fifty steps in one second means a fixed step of 0.02 s, so some of the 60 frames run no fixed
  // step.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "f.FixedUpdate"), 50);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "f.Update"), 60);
}

TEST_F(LifecycleTest, LookupsByNamePathTagAndType) {
  GameObject* canvas = GameObject::Create("Canvas");
  GameObject* panel = GameObject::Create("Panel", canvas->transform());
  GameObject* ok = GameObject::Create("ok_btn", panel->transform());
  ok->SetTag("Button");
  ok->AddComponent<Recorder>("ok");
  GameObject* hidden = GameObject::Create("hidden", canvas->transform());
  hidden->SetActive(false);

  EXPECT_EQ(GameObject::Find("ok_btn"), ok);
  EXPECT_EQ(GameObject::Find("Canvas/Panel/ok_btn"), ok);
  EXPECT_EQ(canvas->transform()->Find("Panel/ok_btn"), ok->transform());
  EXPECT_EQ(GameObject::Find("hidden"), nullptr) << "Find skips inactive objects";
  EXPECT_EQ(canvas->transform()->Find("hidden"), hidden->transform()) << "Transform::Find does not";
  EXPECT_EQ(GameObject::Find("Canvas/missing"), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("Button"), ok);
  EXPECT_NE(canvas->GetComponentInChildren<Recorder>(), nullptr);
  // The search through the parents begins at the object itself: ok carries the Recorder, its
  // parents have none.
  EXPECT_EQ(ok->GetComponentInParent<Recorder>(), ok->GetComponent<Recorder>());
  EXPECT_EQ(ok->HierarchyPath(), "Canvas/Panel/ok_btn");
}

TEST_F(LifecycleTest, KeptObjectsSurviveASceneUnload) {
  GameObject* kept = GameObject::Create("Manager");
  GameObject* child = GameObject::Create("child", kept->transform());
  DontDestroyOnLoad(kept);
  GameObject* gone = GameObject::Create("SceneThing");
  // keptRef watches the child and not the marked object, to show that keeping a root keeps what
  // hangs below it.
  Ref<GameObject> keptRef(child), goneRef(gone);
  engine().world().UnloadSceneObjects();
  EXPECT_TRUE(keptRef);
  EXPECT_FALSE(goneRef);
}

}  // namespace
}  // namespace engine
