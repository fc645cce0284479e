/*
 * Checks how a Rigidbody2D moves its object in the running engine: falling, impulses, forces,
 * spin, body types, teleports, sleep, and how colliders attach to bodies. The tests build objects
 * with the PhysicsTest helpers, let simulated time pass through AdvanceSeconds or StepFrames, then
 * compare the transform with the body's own state or with a point query. The Body helper sets
 * gravity scale 0, so a body falls only where a test asks for it. PhysicsInstall stands apart on a
 * bare EngineHarness, because it must create colliders before any physics system exists.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/time.h"
#include "tests/engine/physics/physics_fixture.h"

namespace engine::testing {
namespace {

class BodyTest : public PhysicsTest {};

TEST_F(BodyTest, FallDistanceScalesWithGravityScale) {
  const float scales[] = {0, 1, 2, 0.3f};
  Rigidbody2D* bodies[4];
  for (int i = 0; i < 4; ++i) {
    // The 1 x 1 boxes stand 3 apart, so they cannot touch and each falls on its own.
    BoxCollider2D* box = Box("bread", {static_cast<float>(i) * 3, 10});
    bodies[i] = Body(box->gameObject());
    bodies[i]->gravityScale = scales[i];  // set after the body exists, as spawners do
  }
  AdvanceSeconds(1.0);
  float fallen[4];
  for (int i = 0; i < 4; ++i) {
    fallen[i] = 10 - bodies[i]->transform()->position().y;
    EXPECT_EQ(bodies[i]->transform()->position().x, static_cast<float>(i) * 3) << "falls straight down";
  }
  EXPECT_EQ(fallen[0], 0) << "gravity scale 0 stays";
  // The engine sums the fall over fixed steps, so it is not exactly 4.905; the margin is 5% of
  // that value.
  EXPECT_NEAR(fallen[1], 0.5f * 9.81f, 0.05f * 4.905f) << "about g t^2 / 2 after one second";
  // Dividing by the fall at scale 1 cancels the stepping error, which is why the ratios can be
  // held to 1e-3.
  EXPECT_NEAR(fallen[2] / fallen[1], 2.0f, 1e-3f);
  EXPECT_NEAR(fallen[3] / fallen[1], 0.3f, 1e-3f);
  EXPECT_NEAR(bodies[1]->velocity().y, -9.81f, 0.01f);
  EXPECT_NEAR(bodies[1]->position().y, bodies[1]->transform()->position().y, 1e-5f);
}

// An impulse changes velocity by impulse / mass: 2 on mass 4 gives 0.5, and 2 on mass 0.5 gives 4.
// The first two cases share mass 1 but differ in size, so both must give 2; a mass worked out from
// the shape's area would fail here.
TEST_F(BodyTest, TheBodysMassIsItsOwnWhateverTheShape) {
  struct Case {
    float mass;
    bool circle;
    float size;
  };
  const Case cases[] = {{1, false, 1}, {1, false, 3}, {4, false, 0.5f}, {0.5f, true, 2}, {2, true, 0.2f}};
  for (const Case& c : cases) {
    Collider2D* shape = c.circle ? static_cast<Collider2D*>(Circle("ball", {0, 0}, c.size))
                                 : static_cast<Collider2D*>(Box("crate", {0, 0}, {c.size, c.size}));
    Rigidbody2D* rb = Body(shape->gameObject());
    rb->mass = c.mass;
    rb->AddForce({2, 0}, ForceMode2D::Impulse);
    // Read without a step in between: an impulse must show in the velocity at once, unlike the
    // plain force in the next test.
    EXPECT_NEAR(rb->velocity().x, 2 / c.mass, 1e-4f) << "mass " << c.mass << " size " << c.size;
    DestroyImmediate(shape->gameObject());
  }
}

TEST_F(BodyTest, AForceActsOverTheNextStep) {
  Rigidbody2D* rb = Body(Box("crate", {0, 0})->gameObject());
  rb->mass = 2;
  rb->AddForce({10, 0});
  StepFrames(3);  // at least one fixed step; the force is cleared after the first
  // Force 10 on mass 2 accelerates by 5, so one step adds 5 times the fixed step. If the force
  // were kept, the speed would be a multiple of that whenever the three frames hold more than one
  // fixed step.
  EXPECT_NEAR(rb->velocity().x, 10 / 2.0f * Time::fixedDeltaTime(), 1e-4f);
}

TEST_F(BodyTest, FreezeRotationKeepsTheAngleAndATurningBodyTurnsItsTransform) {
  Rigidbody2D* frozen = Body(Box("frozen", {0, 0})->gameObject());
  frozen->SetAngularVelocity(90);
  frozen->freezeRotation = true;  // after the spin was given: it must stop it
  Rigidbody2D* turning = Body(Box("turning", {3, 0})->gameObject());
  // Without drag, 90 degrees per second for one second is a quarter turn; drag would leave the
  // angle short of 90.
  turning->angularDrag = 0;
  turning->SetAngularVelocity(90);
  AdvanceSeconds(1.0);
  EXPECT_EQ(frozen->transform()->eulerAngles().z, 0);
  EXPECT_NEAR(turning->transform()->eulerAngles().z, 90, 0.5f);
  EXPECT_NEAR(turning->rotation(), 90, 0.5f);
}

TEST_F(BodyTest, KinematicAndStaticBodiesStayWhereSceneCodePutsThem) {
  for (RigidbodyType2D type : {RigidbodyType2D::Kinematic, RigidbodyType2D::Static}) {
    Rigidbody2D* rb = Body(Box("mover", {0, 0})->gameObject(), 1, type);
    // Lets the body enter the world at the origin first, so that the later move has an old
    // position to overwrite. The steps after the move would bring the object back if physics wrote
    // its stale position to the transform.
    StepFrames(2);
    rb->transform()->SetPosition({3, -2, 0});
    StepFrames(3);
    EXPECT_EQ(rb->transform()->position(), (Vector3{3, -2, 0})) << static_cast<int>(type);
    EXPECT_EQ(rb->position(), (Vector2{3, -2})) << static_cast<int>(type);
    DestroyImmediate(rb->gameObject());
  }
}

TEST_F(BodyTest, MovingADynamicBodysTransformTeleportsIt) {
  Rigidbody2D* rb = Body(Box("bread", {0, 0})->gameObject(), 1);
  AdvanceSeconds(0.5);
  // Half a second of falling covers about 9.81 * 0.25 / 2 = 1.23 units, so the body is well under
  // -1 before it is moved.
  ASSERT_LT(rb->transform()->position().y, -1);
  const float speed = rb->velocity().y;
  rb->transform()->SetPosition({4, 0, 0});
  StepFrames(2);  // holds one fixed step
  EXPECT_NEAR(rb->transform()->position().x, 4, 1e-6f);
  EXPECT_LT(rb->transform()->position().y, 0);
  // At about 4.9 units per second one fixed step covers only a fraction of a unit. A height
  // between -0.5 and 0 therefore means it fell from the new place and did not snap back below -1.
  EXPECT_GT(rb->transform()->position().y, -0.5f) << "falls on from where it was put";
  // Downward speed is negative, so less than before means gravity kept adding to the old speed; a
  // teleport that reset it would give a value near 0.
  EXPECT_LT(rb->velocity().y, speed) << "keeps its speed";
}

TEST_F(BodyTest, MovePositionArrivesInOneStepAndStops) {
  Rigidbody2D* rb = Body(Box("platform", {0, 0})->gameObject(), 0, RigidbodyType2D::Kinematic);
  StepFrames(1);
  rb->MovePosition({1, 2});
  StepFrames(2);  // holds at least one fixed step
  EXPECT_NEAR(rb->transform()->position().x, 1, 1e-4f);
  EXPECT_NEAR(rb->transform()->position().y, 2, 1e-4f);
  EXPECT_EQ(rb->velocity(), (Vector2{0, 0}));
  // More frames must not carry it past the target, which a velocity left over from the move would
  // do.
  StepFrames(5);
  EXPECT_NEAR(rb->transform()->position().x, 1, 1e-4f);
}

TEST_F(BodyTest, AChildColliderBelongsToTheParentsBodyAndMovesWithIt) {
  GameObject* bread = Object("bread", {0, 10});
  Rigidbody2D* rb = Body(bread, 1);
  // With a parent given, the position is local: the crust starts at world (1, 10) and has no
  // Rigidbody2D of its own.
  BoxCollider2D* crust = Box("crust", {1, 0}, {0.5f, 0.5f}, bread->transform());
  EXPECT_EQ(crust->attachedRigidbody(), rb);
  EXPECT_EQ(physics->WorldBodyCount(), 1) << "no body of its own";
  AdvanceSeconds(0.5);
  const Vector3 p = crust->transform()->position();
  EXPECT_LT(p.y, 9);
  EXPECT_NEAR(p.x, 1, 1e-5f);
  EXPECT_NEAR(p.y, bread->transform()->position().y, 1e-5f);
  EXPECT_STREQ(NameAt({p.x, p.y}), "crust");
  // The crust is only 0.5 high and has fallen more than 1, so nothing may be left at its starting
  // height.
  EXPECT_STREQ(NameAt({p.x, 10}), "none");
}

TEST_F(BodyTest, RemovingTheBodyLeavesTheColliderStaticAndAddingOneLaterMakesItFall) {
  BoxCollider2D* box = Box("box", {0, 0});
  // A collider without a Rigidbody2D reports no attached body, yet it still takes one static body
  // in the world, which the counts below include.
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  Rigidbody2D* rb = Body(box->gameObject(), 1);
  EXPECT_EQ(box->attachedRigidbody(), rb);
  AdvanceSeconds(0.2);
  EXPECT_EQ(physics->WorldBodyCount(), 1) << "the collider's static body is gone";
  const float y = box->transform()->position().y;
  ASSERT_LT(y, 0);
  DestroyImmediate(rb);
  AdvanceSeconds(0.5);
  // Compared exactly: once the Rigidbody2D is gone, no step may change the height at all.
  EXPECT_EQ(box->transform()->position().y, y) << "no longer falls";
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  EXPECT_STREQ(NameAt({0, y}), "box");
  // The collider is back on a static body of its own, so the count is 1 again, not 0.
  EXPECT_EQ(physics->WorldBodyCount(), 1);
  DestroyImmediate(box->gameObject());
  EXPECT_EQ(physics->WorldBodyCount(), 0);
}

TEST_F(BodyTest, NotSimulatedIsOutOfTheWorldAndStill) {
  Rigidbody2D* rb = Body(Box("ghost", {0, 0})->gameObject(), 1);
  rb->simulated = false;
  AdvanceSeconds(0.5);
  EXPECT_EQ(rb->transform()->position().y, 0);
  EXPECT_STREQ(NameAt({0, 0}), "none");
  rb->simulated = true;
  // No step runs between switching simulation on and this query, so the query itself must see the
  // shape return.
  EXPECT_STREQ(NameAt({0, 0}), "ghost");
  AdvanceSeconds(0.2);
  EXPECT_LT(rb->transform()->position().y, 0);
}

TEST_F(BodyTest, VelocityGivenBeforeTheBodyExistsIsKept) {
  GameObject* o = Object("thrown", {0, 0});
  // While the object is inactive the velocity has to be held by the component, both for reading
  // back and for handing over on activation. At 3 units per second, one second later x is 3.
  o->SetActive(false);
  Rigidbody2D* rb = Body(o);
  rb->SetVelocity({3, 0});
  EXPECT_EQ(rb->velocity(), (Vector2{3, 0}));
  o->SetActive(true);
  AdvanceSeconds(1.0);
  EXPECT_NEAR(o->transform()->position().x, 3, 1e-3f);
}

TEST_F(BodyTest, ASleepingBodyStaysPutUntilWoken) {
  Rigidbody2D* rb = Body(Box("bread", {0, 0})->gameObject(), 1);
  StepFrames(3);
  rb->Sleep();
  EXPECT_TRUE(rb->IsSleeping());
  const float y = rb->transform()->position().y;
  // Editing the transform of a sleeping body is the risky part: gravity scale is 1, so if the edit
  // woke it, the body would fall during the next half second.
  rb->transform()->SetLocalScale({0.5f, 0.5f, 1});  // a tween shrinking it does not wake it
  AdvanceSeconds(0.5);
  EXPECT_EQ(rb->transform()->position().y, y);
  rb->WakeUp();
  AdvanceSeconds(0.1);
  EXPECT_LT(rb->transform()->position().y, y);
}

// Two colliders are created with no physics system, and the log must hold one warning, not one per
// collider. Queries in that state answer null. Installing twice on one engine must hand back the
// same system, since a second one would not hold the colliders that joined the first.
TEST(PhysicsInstall, OncePerEngineAndWarnsWhenMissing) {
  EngineHarness harness;
  GameObject::Create("early")->AddComponent<BoxCollider2D>();
  GameObject::Create("early2")->AddComponent<BoxCollider2D>();
  int warnings = 0;
  for (const std::string& line : harness.log().Lines())
    if (line.find("no physics system") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
  PhysicsSystem& a = Physics2D::Install(harness.engine());
  ASSERT_NE(Physics2D::OverlapPoint({0, 0}), nullptr) << "colliders made before the install join it";
  EXPECT_EQ(&Physics2D::Install(harness.engine()), &a);
  EXPECT_EQ(PhysicsSystem::Current(), &a);
  EXPECT_EQ(Physics2D::gravity(), (Vector2{0, -9.81f}));
}

}  // namespace
}  // namespace engine::testing
