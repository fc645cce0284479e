/*
 * Checks that point queries, raycasts and bounds answer from the scene as it stands now. Most
 * tests edit a transform, a size, an offset or an active flag and query straight away with no
 * physics step, so the query has to apply pending edits itself. NameAt turns an answer into an
 * object name or "none". Probe points lie slightly inside or outside an edge, which pins down the
 * shape's extent without depending on rounding at the edge itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/physics/physics_fixture.h"

namespace engine::testing {
namespace {

class PointQueryTest : public PhysicsTest {};

TEST_F(PointQueryTest, FindsTheShapeContainingThePointAndNothingOutside) {
  Box("box", {2, 1}, {2, 1});
  Circle("circle", {-2, 0}, 0.5f);
  struct Case {
    Vector2 point;
    const char* expected;
  };
  // The box spans x 1 to 3 and y 0.5 to 1.5, so the probes sit 0.05 to either side of its edges.
  // The point (-2.4, 0.4) is inside the circle's bounding box but 0.57 from its centre, beyond the
  // radius 0.5, so a test of bounds alone would wrongly hit.
  const Case cases[] = {
      {{2, 1}, "box"},        {{2.95f, 1.45f}, "box"}, {{3.05f, 1}, "none"}, {{2, 1.55f}, "none"},
      {{-2, 0.45f}, "circle"}, {{-2.4f, 0.4f}, "none"}, {{0, 0}, "none"},     {{-1.55f, 0}, "circle"},
  };
  for (const Case& c : cases) EXPECT_STREQ(NameAt(c.point), c.expected) << c.point.x << ", " << c.point.y;
}

TEST_F(PointQueryTest, SeesATransformMovedThisFrameWithoutAStep) {
  BoxCollider2D* box = Box("box", {0, 0});
  // Puts the shape into the world at the origin first; the moves below must then replace a
  // position that physics already knows.
  StepFrames(1);
  box->transform()->SetPosition({5, 3, 0});
  EXPECT_STREQ(NameAt({5, 3}), "box");
  EXPECT_STREQ(NameAt({0, 0}), "none");
  box->transform()->Translate({-1, 0, 0});
  EXPECT_STREQ(NameAt({4, 3}), "box");
  // The collider's own test must agree with the world query. The box is now centred on (4, 3) and
  // reaches 4.5 and 3.5, so (4.4, 3.4) is inside and its former centre is not.
  EXPECT_TRUE(box->OverlapPoint({4.4f, 3.4f}));
  EXPECT_FALSE(box->OverlapPoint({5.0f, 3.0f}));
}

TEST_F(PointQueryTest, IgnoresInactiveAndDisabledCollidersUntilTheyComeBack) {
  struct Case {
    const char* what;
    // Switches the collider off or on in the way this case is about; all three ways must look the
    // same to queries.
    std::function<void(BoxCollider2D*, bool)> set;
  };
  const Case cases[] = {
      {"object inactive", [](BoxCollider2D* b, bool on) { b->gameObject()->SetActive(on); }},
      {"parent inactive", [](BoxCollider2D* b, bool on) { b->transform()->parent()->gameObject()->SetActive(on); }},
      {"collider disabled", [](BoxCollider2D* b, bool on) { b->SetEnabled(on); }},
  };
  for (const Case& c : cases) {
    GameObject* parent = Object("parent", {0, 0});
    BoxCollider2D* box = Box("box", {0, 0}, {1, 1}, parent->transform());
    ASSERT_STREQ(NameAt({0, 0}), "box") << c.what;
    c.set(box, false);
    EXPECT_STREQ(NameAt({0, 0}), "none") << c.what;
    EXPECT_FALSE(box->OverlapPoint({0, 0})) << c.what;
    // A collider that is out of the world reports an empty rectangle, not its last known one.
    EXPECT_EQ(box->bounds().width, 0) << c.what;
    c.set(box, true);
    EXPECT_STREQ(NameAt({0, 0}), "box") << c.what;
    DestroyImmediate(parent);
  }
  // Destroying the parent takes the child box with it, so no case may leave a body behind.
  EXPECT_EQ(physics->WorldBodyCount(), 0);
}

TEST_F(PointQueryTest, ShapesFollowScaleIncludingAParentsAndNonUniform) {
  struct Case {
    const char* what;
    bool circle;
    Vector3 scale;
    Vector3 parentScale;
    Vector2 inside;
    Vector2 outside;
  };
  // Unscaled, the box reaches 0.5 from its centre and the circle has radius 0.5. Parent scale 3
  // moves the box's x edge to 1.5, so 1.45 hits, while y stays at 0.5. Scale -2 acts as 2 in
  // extent, reaching 1. A circle stays round and takes the larger axis: scale (1, 3) gives radius
  // 1.5. Own scale 2 under parent scale 0.5 cancels out to 0.5.
  const Case cases[] = {
      {"box grown", false, {2, 2, 1}, {1, 1, 1}, {0.95f, 0.95f}, {1.05f, 0}},
      {"box shrunk", false, {0.5f, 0.5f, 1}, {1, 1, 1}, {0.2f, 0.2f}, {0.3f, 0}},
      {"box by parent", false, {1, 1, 1}, {3, 1, 1}, {1.45f, 0.45f}, {0, 0.55f}},
      {"box mirrored", false, {-2, 1, 1}, {1, 1, 1}, {-0.95f, 0}, {0, 0.55f}},
      {"circle takes larger axis", true, {1, 3, 1}, {1, 1, 1}, {0, 1.45f}, {0, 1.55f}},
      {"circle by parent", true, {2, 2, 1}, {0.5f, 0.5f, 1}, {0.45f, 0}, {0.55f, 0}},
  };
  for (const Case& c : cases) {
    GameObject* parent = Object("parent", {0, 0});
    Collider2D* shape = c.circle ? static_cast<Collider2D*>(Circle("shape", {0, 0}, 0.5f, parent->transform()))
                                 : static_cast<Collider2D*>(Box("shape", {0, 0}, {1, 1}, parent->transform()));
    StepFrames(1);  // built at scale 1 first: the scale below must rebuild it
    shape->transform()->SetLocalScale(c.scale);
    parent->transform()->SetLocalScale(c.parentScale);
    EXPECT_STREQ(NameAt(c.inside), "shape") << c.what;
    EXPECT_STREQ(NameAt(c.outside), "none") << c.what;
    DestroyImmediate(parent);
  }
}

TEST_F(PointQueryTest, ScaledToNothingHasNothingToHitAndComesBack) {
  BoxCollider2D* box = Box("box", {0, 0});
  // At scale 0 the box has no area, so even its centre must miss. Scaling back has to rebuild the
  // shape from the unchanged size field.
  box->transform()->SetLocalScale({0, 0, 1});
  EXPECT_STREQ(NameAt({0, 0}), "none");
  box->transform()->SetLocalScale({1, 1, 1});
  EXPECT_STREQ(NameAt({0, 0}), "box");
}

TEST_F(PointQueryTest, ShapesTurnWithTheirObjectAndEditsApplyAtTheNextQuery) {
  BoxCollider2D* box = Box("bar", {0, 0}, {2, 0.2f});
  ASSERT_STREQ(NameAt({0.9f, 0}), "bar");
  // The bar is 2 long, so after a quarter turn it reaches 1 up and down but only 0.1 sideways.
  box->transform()->SetEulerAngles({0, 0, 90});
  EXPECT_STREQ(NameAt({0, 0.9f}), "bar");
  EXPECT_STREQ(NameAt({0.9f, 0}), "none");
  box->offset = {0.5f, 0};  // local: along the turned bar
  // The local x offset of 0.5 points up in the world after the turn, so the bar covers y -0.5 to
  // 1.5.
  EXPECT_STREQ(NameAt({0, 1.4f}), "bar");
  box->size = {4, 0.2f};
  // With length 4 around the same offset it covers y -1.5 to 2.5. Both field edits are picked up
  // with no step in between.
  EXPECT_STREQ(NameAt({0, 2.4f}), "bar");
}

TEST_F(PointQueryTest, AChildColliderFollowsItsParentsMoveAndTurn) {
  GameObject* parent = Object("parent", {0, 0});
  Box("child", {1, 0}, {0.5f, 0.5f}, parent->transform());
  ASSERT_STREQ(NameAt({1, 0}), "child");
  parent->transform()->SetPosition({5, 5, 0});
  EXPECT_STREQ(NameAt({6, 5}), "child");
  EXPECT_STREQ(NameAt({1, 0}), "none");
  // The child sits at local (1, 0); a quarter turn about (5, 5) carries it from (6, 5) to (5, 6).
  parent->transform()->SetEulerAngles({0, 0, 90});
  EXPECT_STREQ(NameAt({5, 6}), "child");
  EXPECT_STREQ(NameAt({6, 5}), "none");
}

// Among colliders containing the point, the smaller z wins, and at equal z the one that entered
// the world last. Leaving and entering again through SetEnabled renews that order.
TEST_F(PointQueryTest, OfOverlappingCollidersTheNearestThenTheLatestWins) {
  BoxCollider2D* first = Box("first", {0, 0}, {2, 2});
  BoxCollider2D* second = Box("second", {0.5f, 0}, {2, 2});
  EXPECT_STREQ(NameAt({0, 0}), "second") << "entered the world later";
  first->SetEnabled(false);
  first->SetEnabled(true);
  EXPECT_STREQ(NameAt({0, 0}), "first") << "re-enabled, so latest";
  second->transform()->SetPosition({0.5f, 0, -1});
  EXPECT_STREQ(NameAt({0, 0}), "second") << "nearer the camera";
  first->isTrigger = true;
  // At z 1 the second lies behind the first, so the first wins again even though it is now a
  // trigger.
  second->transform()->SetPosition({0.5f, 0, 1});
  EXPECT_STREQ(NameAt({0, 0}), "first") << "triggers count";
  // The first box ends at x 1 and the second at 1.5, so being farther away does not matter here.
  EXPECT_STREQ(NameAt({1.2f, 0}), "second") << "only the second contains it";
}

TEST_F(PointQueryTest, ZeroLengthRaycastIsAPointQuery) {
  BoxCollider2D* box = Box("box", {2, 1}, {2, 1});
  // With distance 0 the direction must not matter, and a zero direction must not spoil the result
  // through normalising.
  for (Vector2 direction : {Vector2{0, 0}, Vector2{1, 0}}) {
    RaycastHit2D hit = Physics2D::Raycast({2.5f, 1.2f}, direction, 0);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider.get(), box);
    EXPECT_EQ(hit.transform(), box->transform());
    EXPECT_EQ(hit.point, (Vector2{2.5f, 1.2f}));
    EXPECT_EQ(hit.distance, 0);
    RaycastHit2D miss = Physics2D::Raycast({0, 0}, direction, 0);
    EXPECT_FALSE(miss);
    // An empty hit can still be asked for its transform and gives null.
    EXPECT_EQ(miss.transform(), nullptr);
  }
}

TEST_F(PointQueryTest, RaysHitTheNearestShapeAlongThem) {
  BoxCollider2D* near = Box("near", {2, 1}, {2, 1});
  Box("far", {6, 1}, {2, 1});
  struct Case {
    Vector2 origin, direction;
    float distance;
    const char* expected;
    float hitX, hitDistance;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The near box spans x 1 to 3 and the far one 5 to 7. From -5 the near face is 6 away, so a
  // limit of 5.9 misses it. Direction (2, 0) must also report 6: distance is measured in world
  // units, whatever the direction's length. The ray from 10 going left meets the far box's right
  // face at 7.
  const Case cases[] = {
      {{-5, 1}, {2, 0}, 10, "near", 1, 6},
      {{-5, 1}, {1, 0}, inf, "near", 1, 6},
      {{-5, 1}, {1, 0}, 5.9f, "none", 0, 0},
      {{10, 1}, {-1, 0}, 20, "far", 7, 3},
      {{2.5f, 1}, {1, 0}, 10, "near", 2.5f, 0},  // starts inside
      {{-5, 3}, {1, 0}, 20, "none", 0, 0},
  };
  for (const Case& c : cases) {
    RaycastHit2D hit = Physics2D::Raycast(c.origin, c.direction, c.distance);
    const char* name = hit ? hit.collider->gameObject()->name().c_str() : "none";
    EXPECT_STREQ(name, c.expected) << c.origin.x << " dir " << c.direction.x;
    if (!hit) continue;
    EXPECT_NEAR(hit.point.x, c.hitX, 1e-4f);
    EXPECT_NEAR(hit.distance, c.hitDistance, 1e-3f);
  }
  RaycastHit2D hit = Physics2D::Raycast({-5, 1}, {1, 0}, 10);
  EXPECT_NEAR(hit.normal.x, -1, 1e-5f);
  // The fraction is the distance over the ray's length, 6 / 10; the normal points back towards the
  // origin of the ray.
  EXPECT_NEAR(hit.fraction, 0.6f, 1e-4f);
  EXPECT_EQ(hit.collider.get(), near);
}

TEST_F(PointQueryTest, AHitKeptAcrossFramesEmptiesWhenItsColliderIsDestroyed) {
  BoxCollider2D* box = Box("box", {0, 0});
  RaycastHit2D kept = Physics2D::Raycast({0, 0}, {0, 0});
  ASSERT_TRUE(kept);
  Destroy(box->gameObject());
  // Destroy waits for the end of the frame, so a frame has to pass before the kept hit can turn
  // empty.
  StepFrames(1);
  EXPECT_FALSE(kept);
  EXPECT_EQ(kept.transform(), nullptr);
  EXPECT_EQ(kept.rigidbody(), nullptr);
  EXPECT_STREQ(NameAt({0, 0}), "none");
}

TEST_F(PointQueryTest, BoundsAreTheExactWorldBox) {
  BoxCollider2D* box = Box("box", {2, 1}, {2, 1});
  // Size (2, 1) at scale 2 becomes 4 x 2 around (2, 1), so its lower corner is (0, 0). The quarter
  // turn below swaps width and height.
  box->transform()->SetLocalScale({2, 2, 1});
  Rect r = box->bounds();
  EXPECT_NEAR(r.x, 0, 1e-5f);
  EXPECT_NEAR(r.y, 0, 1e-5f);
  EXPECT_NEAR(r.width, 4, 1e-5f);
  EXPECT_NEAR(r.height, 2, 1e-5f);
  box->transform()->SetEulerAngles({0, 0, 90});
  r = box->bounds();
  EXPECT_NEAR(r.width, 2, 1e-4f);
  EXPECT_NEAR(r.height, 4, 1e-4f);
  CircleCollider2D* circle = Circle("circle", {-3, 0}, 0.5f);
  // The offset shifts the circle's centre from -3 to -2; the width is the diameter, 2 * 0.5.
  circle->offset = {1, 0};
  r = circle->bounds();
  EXPECT_NEAR(r.center().x, -2, 1e-5f);
  EXPECT_NEAR(r.width, 1, 1e-5f);
}

}  // namespace
}  // namespace engine::testing
