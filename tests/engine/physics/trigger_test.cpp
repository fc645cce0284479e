/*
 * Checks that trigger callbacks reach both objects once, outside the physics step, and stay
 * correct when a callback destroys an object. TriggerRecorder appends what it hears to the shared
 * calls list, and Count picks entries by receiver, kind and other object. The list is emptied in
 * SetUp, and again by tests that loop over cases, so counts start from zero. Zone and Mover build
 * the usual pair: a trigger box without a Rigidbody2D and a floating circle with one, both
 * carrying recorders.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/physics/physics_fixture.h"

namespace engine::testing {
namespace {

// One callback as it was heard. Names are stored as strings, so the entry stays readable after the
// objects are destroyed.
struct TriggerCall {
  std::string who, what, other;
  bool inStep;       // called while Box2D was stepping
  bool overlapping;  // the two shapes' boxes overlapped at the call
};
std::vector<TriggerCall> calls;

// Strict comparisons mean that boxes which only touch do not overlap. A width of 0, as a collider
// outside the world reports, never overlaps.
bool Overlap(Rect a, Rect b) {
  return a.width > 0 && b.width > 0 && a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() &&
         b.yMin() < a.yMax();
}

class TriggerRecorder : public Component {
 public:
  std::function<void(TriggerRecorder&, Collider2D&)> onEnter;
  void OnTriggerEnter2D(Collider2D& other) override {
    Record("enter", other);
    // Runs after the call is recorded, so a hook that destroys its own object still leaves the
    // entry behind.
    if (onEnter) onEnter(*this, other);
  }
  void OnTriggerExit2D(Collider2D& other) override { Record("exit", other); }

 private:
  void Record(const char* what, Collider2D& other) {
    Collider2D* own = GetComponent<Collider2D>();
    // Stepping state and overlap are sampled during the callback, because both would have changed
    // by the time the test looks.
    calls.push_back({name(), what, other.name(), PhysicsSystem::Current()->IsStepping(),
                     own && Overlap(own->bounds(), other.bounds())});
  }
};

// A second listener on the same object: it runs after the recorder whose hook
// may have destroyed the other object, and must then not be called with it.
class Witness : public Component {
 public:
  // Points to a counter in the test; it has to be set before the first step that can report a
  // contact.
  int* enters = nullptr;
  void OnTriggerEnter2D(Collider2D& other) override {
    if (other.IsAlive() && other.gameObject()) ++*enters;
  }
};

// An empty other matches whichever object was on the far side.
int Count(const std::string& who, const std::string& what, const std::string& other = "") {
  int n = 0;
  for (const TriggerCall& c : calls)
    if (c.who == who && c.what == what && (other.empty() || c.other == other)) ++n;
  return n;
}

class TriggerTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    calls.clear();
  }
  static BoxCollider2D* Zone(Vector3 at, Vector2 size = {1, 1}) {
    BoxCollider2D* zone = Box("zone", at, size);
    zone->isTrigger = true;
    zone->gameObject()->AddComponent<TriggerRecorder>();
    return zone;
  }
  static Rigidbody2D* Mover(const char* name, Vector3 at, float radius = 0.25f, bool trigger = false) {
    CircleCollider2D* c = Circle(name, at, radius);
    c->isTrigger = trigger;
    c->gameObject()->AddComponent<TriggerRecorder>();
    // Body's default gravity scale of 0 applies, so the mover stays put until a test gives it a
    // velocity.
    return Body(c->gameObject());
  }
};

TEST_F(TriggerTest, EnterAndExitReachBothSidesOnceAfterTheStep) {
  for (bool moverIsTrigger : {false, true}) {
    calls.clear();
    BoxCollider2D* zone = Zone({0, 0});
    Rigidbody2D* mover = Mover("mover", {-3, 0}, 0.25f, moverIsTrigger);
    // From -3 at 5 units per second it is at 0, the middle of the zone, after 0.6 seconds and at 3
    // after 1.2, well clear of the zone's edge at 0.5.
    mover->SetVelocity({5, 0});
    AdvanceSeconds(0.6);  // now inside
    EXPECT_EQ(Count("zone", "enter", "mover"), 1) << moverIsTrigger;
    EXPECT_EQ(Count("mover", "enter", "zone"), 1) << moverIsTrigger;
    EXPECT_EQ(Count("zone", "exit"), 0);
    AdvanceSeconds(0.6);  // through and out
    EXPECT_EQ(Count("zone", "exit", "mover"), 1) << moverIsTrigger;
    EXPECT_EQ(Count("mover", "exit", "zone"), 1) << moverIsTrigger;
    // Two enters and two exits in all; a repeated report on either side would raise this.
    EXPECT_EQ(calls.size(), 4u);
    for (const TriggerCall& c : calls) {
      EXPECT_FALSE(c.inStep) << c.who << " " << c.what;
      // Boxes overlap at an enter and no longer at an exit, so the callbacks must see the
      // positions the step ended with.
      EXPECT_EQ(c.overlapping, c.what == "enter") << c.who << " " << c.what;
    }
    EXPECT_NEAR(mover->transform()->position().x, 3, 1e-3f) << "a trigger does not stop anything";
    DestroyImmediate(zone->gameObject());
    DestroyImmediate(mover->gameObject());
  }
}

TEST_F(TriggerTest, DestroyingAnObjectInsideEnterIsSafeForTheOtherContactsOfTheStep) {
  struct Case {
    const char* what;
    bool destroyZone;  // else the first body the zone meets
    bool immediate;
    int zoneEnters;
    int bodyEnters;  // over all three bodies
    int bodyEntersMax;
    int witnessEnters;
  };
  // A destroy put off to the end of the frame changes nothing: all three enters reach everyone.
  // Destroying the first body at once still leaves the zone three enters, but the witness gets
  // two, and the body may or may not have heard its own enter first, hence 2 to 3. If the zone
  // destroys itself at once, it has recorded one enter, its witness none, and at most one body was
  // told.
  const Case cases[] = {
      {"other, at the end of the frame", false, false, 3, 3, 3, 3},
      {"other, at once", false, true, 3, 2, 3, 2},
      {"itself, at the end of the frame", true, false, 3, 3, 3, 3},
      {"itself, at once", true, true, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    calls.clear();
    BoxCollider2D* zone = Zone({0, 0}, {4, 4});
    std::string victim;
    zone->GetComponent<TriggerRecorder>()->onEnter = [&](TriggerRecorder& self, Collider2D& other) {
      // Only the first enter destroys something. The name is taken before the destroy, since the
      // target may be gone right after it.
      if (!victim.empty()) return;
      GameObject* target = c.destroyZone ? self.gameObject() : other.gameObject();
      victim = target->name();
      if (c.immediate)
        DestroyImmediate(target);
      else
        Destroy(target);
    };
    int witnessEnters = 0;
    // Added after the recorder, so it is called second for the same contact.
    zone->gameObject()->AddComponent<Witness>()->enters = &witnessEnters;
    const char* names[] = {"b0", "b1", "b2"};
    // The bodies stand at x -1, 0 and 1 with radius 0.2: apart from each other but all inside the
    // 4 x 4 zone, so their contacts begin together.
    for (int i = 0; i < 3; ++i) Mover(names[i], {static_cast<float>(i) - 1, 0}, 0.2f);
    AdvanceSeconds(0.2);
    int bodyEnters = 0;
    for (const char* n : names) bodyEnters += Count(n, "enter", "zone");
    EXPECT_EQ(Count("zone", "enter"), c.zoneEnters) << c.what;
    EXPECT_GE(bodyEnters, c.bodyEnters) << c.what;
    EXPECT_LE(bodyEnters, c.bodyEntersMax) << c.what;
    EXPECT_EQ(witnessEnters, c.witnessEnters) << c.what;
    // What the destroyed object leaves behind is never reported.
    AdvanceSeconds(0.5);
    EXPECT_EQ(Count("zone", "exit"), 0) << c.what;
    for (const char* n : names) EXPECT_EQ(Count(n, "exit"), 0) << c.what << " " << n;
    for (const TriggerCall& call : calls) EXPECT_FALSE(call.inStep);
    // The next case uses the same names, so the survivors must go; the victim is already
    // destroyed.
    for (const char* n : {"zone", "b0", "b1", "b2"})
      if (n != victim)
        if (GameObject* o = GameObject::Find(n)) DestroyImmediate(o);
  }
}

// Each new scale rebuilds the zone's shape, and that must not pass for leaving and entering again.
// The bread covers x 0.7 to 0.9 and the zone reaches as far as its scale, at least 0.75, so they
// always overlap. At scale 0.2 the zone falls short of 0.7 and the real exit comes.
TEST_F(TriggerTest, ScalingATriggerReportsNoExitWhileItStillOverlaps) {
  BoxCollider2D* zone = Zone({0, 0}, {2, 2});
  Mover("bread", {0.8f, 0}, 0.1f);
  for (int frame = 0; frame < 40; ++frame) {
    const float s = 1.1f + 0.35f * std::sin(frame * 0.5f);  // 0.75 .. 1.45: always covers the bread
    zone->transform()->SetLocalScale({s, s, 1});
    StepFrames(1);
  }
  EXPECT_EQ(Count("zone", "enter"), 1);
  EXPECT_EQ(Count("zone", "exit"), 0);
  zone->transform()->SetLocalScale({0.2f, 0.2f, 1});
  StepFrames(3);
  EXPECT_EQ(Count("zone", "exit", "bread"), 1);
  EXPECT_EQ(Count("bread", "exit", "zone"), 1);
}

TEST_F(TriggerTest, ATriggerMovedOntoASleepingBodyWakesItAndReports) {
  for (RigidbodyType2D zoneType : {RigidbodyType2D::Static, RigidbodyType2D::Kinematic}) {
    calls.clear();
    Rigidbody2D* sleeper = Mover("sleeper", {5, 0});
    BoxCollider2D* zone = Zone({0, 0});
    if (zoneType == RigidbodyType2D::Kinematic) Body(zone->gameObject(), 0, zoneType);
    // A body at rest needs time to fall asleep. The sleep matters because Box2D does not update
    // contacts between a sleeping body and a static one, so without a wake-up the moved zone would
    // go unnoticed.
    AdvanceSeconds(1.5);
    ASSERT_TRUE(sleeper->IsSleeping());
    zone->transform()->SetPosition({5, 0, 0});
    StepFrames(3);
    EXPECT_EQ(Count("zone", "enter", "sleeper"), 1) << static_cast<int>(zoneType);
    EXPECT_EQ(Count("sleeper", "enter", "zone"), 1) << static_cast<int>(zoneType);
    DestroyImmediate(zone->gameObject());
    DestroyImmediate(sleeper->gameObject());
  }
}

TEST_F(TriggerTest, DisablingOrDeactivatingEndsContactsAndEnablingBeginsThemAgain) {
  BoxCollider2D* zone = Zone({0, 0}, {2, 2});
  Rigidbody2D* bread = Mover("bread", {0, 0});
  StepFrames(3);
  ASSERT_EQ(Count("zone", "enter"), 1);
  ASSERT_EQ(Count("bread", "enter"), 1);

  zone->SetEnabled(false);
  StepFrames(3);
  // Disabling the collider leaves both objects active, so both sides hear the exit.
  EXPECT_EQ(Count("zone", "exit", "bread"), 1) << "the zone's object is still active";
  EXPECT_EQ(Count("bread", "exit", "zone"), 1);
  zone->SetEnabled(true);
  StepFrames(3);
  EXPECT_EQ(Count("zone", "enter"), 2);
  EXPECT_EQ(Count("bread", "enter"), 2);

  bread->gameObject()->SetActive(false);
  StepFrames(3);
  EXPECT_EQ(Count("zone", "exit"), 2);
  // Still 1 from the earlier disable: the deactivated bread gets no exit, while the zone gets its
  // second.
  EXPECT_EQ(Count("bread", "exit"), 1) << "an inactive object hears nothing";
  bread->gameObject()->SetActive(true);
  StepFrames(3);
  EXPECT_EQ(Count("zone", "enter"), 3);
  EXPECT_EQ(Count("bread", "enter"), 3);
  for (const TriggerCall& c : calls) EXPECT_FALSE(c.inStep);
}

}  // namespace
}  // namespace engine::testing
