/*
 * Checks the arithmetic of nested transforms: world and local positions through scaled and turned
 * parents, changing parents with or without keeping the world position, the order of siblings, and
 * turning about the Y axis. Tests set local values on small hierarchies and compare the derived
 * world values with results worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {

class TransformTest : public testing::EngineTest {};

void ExpectNear(Vector3 a, Vector3 b, const char* what) {
  // Turning goes through floating-point sines and cosines, so positions are compared with a small
  // tolerance and not for equality.
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

TEST_F(TransformTest, WorldPositionThroughScaledAndRotatedParents) {
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->SetLocalPosition({1, 2, 0});
  parent->transform()->SetLocalScale({2, 2, 1});
  parent->transform()->SetLocalEulerAngles({0, 0, 90});
  GameObject* child = GameObject::Create("child", parent->transform());
  child->transform()->SetLocalPosition({1, 0, 0});
  // (1,0) scaled by 2 -> (2,0), turned 90 degrees -> (0,2), moved by (1,2) -> (1,4)
  ExpectNear(child->transform()->position(), {1, 4, 0}, "child world position");
  // The point is the child's own world position, so in the child's space it is the origin.
  ExpectNear(child->transform()->InverseTransformPoint({1, 4, 0}), {0, 0, 0}, "inverse");
  child->transform()->SetPosition({3, 2, 0});
  ExpectNear(child->transform()->position(), {3, 2, 0}, "set world position");
  // Setting the world position stored a local one. (3,2) less the parent's (1,2) is (2,0), turned
  // back by 90 degrees is (0,-2), and divided by the scale of 2 is (0,-1). With the parent at the
  // origin the same local value gives (2,0).
  parent->transform()->SetLocalPosition({0, 0, 0});
  ExpectNear(child->transform()->position(), {2, 0, 0}, "moves with its parent");
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPositionWhenAsked) {
  GameObject* a = GameObject::Create("a");
  a->transform()->SetLocalPosition({5, 0, 0});
  GameObject* b = GameObject::Create("b");
  b->transform()->SetLocalPosition({1, 1, 0});
  // With true the local position is worked out anew: (1,1) less the parent's (5,0) is (-4,1).
  b->transform()->SetParent(a->transform(), true);
  ExpectNear(b->transform()->position(), {1, 1, 0}, "world kept");
  ExpectNear(b->transform()->localPosition(), {-4, 1, 0}, "local adjusted");
  GameObject* c = GameObject::Create("c");
  c->transform()->SetLocalPosition({1, 1, 0});
  // With false the local (1,1) stays as it is and is now read from the parent, so the world
  // position becomes (6,1).
  c->transform()->SetParent(a->transform(), false);
  ExpectNear(c->transform()->position(), {6, 1, 0}, "local kept");
  // c is already a child of a, so a must stay a root.
  a->transform()->SetParent(c->transform());  // would make a cycle: refused
  EXPECT_EQ(a->transform()->parent(), nullptr);
}

TEST_F(TransformTest, SiblingOrder) {
  GameObject* p = GameObject::Create("p");
  GameObject* x = GameObject::Create("x", p->transform());
  GameObject* y = GameObject::Create("y", p->transform());
  GameObject* z = GameObject::Create("z", p->transform());
  // The order goes from x, y, z to y, z, x. Moving z to index 0 afterwards makes it z, y, x.
  x->transform()->SetAsLastSibling();
  EXPECT_EQ(p->transform()->GetChild(0), y->transform());
  EXPECT_EQ(p->transform()->GetChild(2), x->transform());
  z->transform()->SetSiblingIndex(0);
  EXPECT_EQ(z->transform()->GetSiblingIndex(), 0);
  // An index past the last child gives null.
  EXPECT_EQ(p->transform()->GetChild(5), nullptr);
}

TEST_F(TransformTest, TurningAboutYForeshortensX) {
  GameObject* card = GameObject::Create("card");
  card->transform()->SetLocalEulerAngles({0, 60, 0});
  Vector3 edge = card->transform()->TransformPoint({1, 0, 0});
  // The x of the turned point is the cosine of the angle: 0.5 at 60 degrees and 0 at 90, where the
  // card is seen edge-on.
  EXPECT_NEAR(edge.x, 0.5f, 1e-4);
  card->transform()->SetLocalEulerAngles({0, 90, 0});
  EXPECT_NEAR(card->transform()->TransformPoint({1, 0, 0}).x, 0.0f, 1e-4);
}

}  // namespace
}  // namespace engine
