/*
 * Checks how EffectSpawnController turns effect numbers into prefab paths, spawns a preloaded
 * effect under itself and removes it again. The spawn tests write a spawner template holding the
 * effect numbers, instantiate it, call ShowEffect with a position in that list and then inspect
 * the spawner's children. The effect files, loaders and component types must be in place before a
 * spawner is created. Removal is checked by stepping the harness clock past the expected moments.
 */
#include "app/dev/effect_spawn_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "engine/anim/animation_system.h"
#include "engine/core/game_object.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Dev {
namespace {

namespace fs = std::filesystem;

struct PathCase {
  int number;
  const char* path;
};
// GoogleTest finds this by argument-dependent lookup, so a failing case is listed as "effect 7"
// rather than as raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << "effect " << c.number; }

class EffectPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(EffectPathTest, NumbersAreWrittenWithTwoDigits) {
  EXPECT_EQ(EffectSpawnController::EffectPath(GetParam().number), GetParam().path);
}

// 3 and 7 need a leading zero, 12 already fits, and 100 shows that two digits are a minimum width
// and not a cut. The number becomes the test's name, so a number may appear only once here.
INSTANTIATE_TEST_SUITE_P(Numbers, EffectPathTest,
                         ::testing::Values(PathCase{3, "_common/prefabs/fx_03"}, PathCase{7, "_common/prefabs/fx_07"},
                                           PathCase{12, "_common/prefabs/fx_12"},
                                           PathCase{100, "_common/prefabs/fx_100"}),
                         [](const auto& info) { return std::to_string(info.param.number); });

// Common effects in a temporary asset folder: fx_03, fx_05 and fx_07 play a
// looping half-second state; fx_08 has no animator; there is no fx_09.
class EffectSpawnTest : public engine::testing::EngineTest {
 protected:
  fs::path assets;

  void SetUp() override {
    assets = harness.dataDir() / "assets";
    Write("fx/loop.controller.json", R"({"states": [{"name": "play", "clip": {"length": 0.5, "loop": true}}]})");
    // The rotation of 30 is there to be lost: a spawn that kept the template's turn would not read
    // 0 in the first spawn test.
    for (const char* name : {"fx_03", "fx_05", "fx_07"})
      Write(std::string("_common/prefabs/") + name + ".json",
            std::string(R"({"name": ")") + name + R"(", "rotation": 30,
                "components": [{"type": "Animator", "controller": "fx/loop"}]})");
    Write("_common/prefabs/fx_08.json", R"({"name": "fx_08"})");
    engine::InstallDataLoaders();
    engine::RegisterAnimComponents();
    EffectSpawnController::RegisterComponent();
    engine::Resources::SetRoots({assets.string()});
    engine::Animation::Install(engine());
  }
  void TearDown() override { engine::Resources::Clear(); }

  // An output stream does not create folders, so the parent folders come first. The stream is a
  // temporary that closes at the end of the statement, so the text is in the file before anything
  // loads it.
  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories((assets / relative).parent_path());
    std::ofstream(assets / relative) << text;
  }

  // A spawner made as an activity template makes it: fields first, then creation.
  EffectSpawnController* Spawner(const std::string& numbers) {
    // The numbers go in as JSON array text, such as "[9, 7]". Every call overwrites the same
    // spawner.json, hence the Refresh before the load. The spawner stands off the origin, so its
    // own place cannot be mistaken for a requested point.
    Write("spawner.json", R"({"name": "effects", "position": [1, 1, 0],
        "components": [{"type": "EffectSpawnController", "lstEffectIndex": )" + numbers + "}]}");
    engine::Resources::Refresh();
    engine::GameObject* o = engine::Instantiate(engine::Resources::Load<engine::Template>("spawner"));
    return o ? o->GetComponent<EffectSpawnController>() : nullptr;
  }
  static engine::Transform* Spawned(EffectSpawnController* spawner, const char* name) {
    return spawner->transform()->Find(name);
  }
};

TEST_F(EffectSpawnTest, IndexZeroOfSevenSpawnsFx07AtThePointUnderTheSpawnerWithoutRotation) {
  EffectSpawnController* spawner = Spawner("[7]");
  ASSERT_NE(spawner, nullptr);
  ASSERT_EQ(spawner->lstEffect.size(), 1u);
  spawner->ShowEffect({-2, 3, 0}, 0);

  engine::Transform* fx = Spawned(spawner, "fx_07");
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->parent(), spawner->transform());
  EXPECT_FLOAT_EQ(fx->position().x, -2);
  EXPECT_FLOAT_EQ(fx->position().y, 3);
  EXPECT_FLOAT_EQ(fx->eulerAngles().z, 0) << "the template's own turn is dropped";
}

// Index 1 of [3, 5] must give fx_05, which proves that ShowEffect takes a list position and not an
// effect number.
TEST_F(EffectSpawnTest, TheIndexCountsPositionsInThePreloadedList) {
  EffectSpawnController* spawner = Spawner("[3, 5]");
  ASSERT_NE(spawner, nullptr);
  spawner->ShowEffect({}, 1);
  EXPECT_NE(Spawned(spawner, "fx_05"), nullptr);
  EXPECT_EQ(Spawned(spawner, "fx_03"), nullptr);
}

TEST_F(EffectSpawnTest, AMissingEffectKeepsItsPlaceAndSpawnsNothing) {
  EffectSpawnController* spawner = Spawner("[9, 7]");
  ASSERT_NE(spawner, nullptr);
  ASSERT_EQ(spawner->lstEffect.size(), 2u);
  EXPECT_EQ(spawner->lstEffect[0], nullptr);
  EXPECT_TRUE(log().Contains("_common/prefabs/fx_09"));

  // Index 0 hits the null slot that effect 9 left behind, and index 2 is one past the end of a
  // two-entry list. Both must leave the spawner without children.
  spawner->ShowEffect({}, 0);
  spawner->ShowEffect({}, 2);
  EXPECT_EQ(spawner->transform()->childCount(), 0);
  EXPECT_TRUE(log().Contains("index 2 is outside the 2 preloaded effects"));
  spawner->ShowEffect({}, 1);
  EXPECT_NE(Spawned(spawner, "fx_07"), nullptr) << "index 1 is still effect 7";
}

TEST_F(EffectSpawnTest, ALoopingEffectIsRemovedAfterItsFirstPass) {
  EffectSpawnController* spawner = Spawner("[7]");
  ASSERT_NE(spawner, nullptr);
  spawner->ShowEffect({}, 0);
  // The Ref turns false once its object is destroyed, so it can still be tested after the removal,
  // when a raw pointer would dangle.
  engine::Ref<engine::Transform> fx = Spawned(spawner, "fx_07");
  ASSERT_TRUE(fx);
  // The checks fall at 0.45, 0.60 and 0.85 s. The 0.5 s pass plus the 0.2 s wait puts the removal
  // at about 0.7 s, between the last two.
  AdvanceSeconds(0.45);
  EXPECT_TRUE(fx) << "still in its first pass";
  AdvanceSeconds(0.15);
  EXPECT_TRUE(fx) << "the pass has ended; removal waits 0.2 s";
  AdvanceSeconds(0.25);
  EXPECT_FALSE(fx);
}

struct EarlyRemovalCase {
  const char* name;
  int number;
  bool switchOff;
};
void PrintTo(const EarlyRemovalCase& c, std::ostream* os) { *os << c.name; }

// The base is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class EarlyRemovalTest : public EffectSpawnTest, public ::testing::WithParamInterface<EarlyRemovalCase> {};

// An effect that cannot be timed goes after the end of its frame and 0.2 s.
TEST_P(EarlyRemovalTest, AnUntimedEffectGoesAtOnce) {
  const EarlyRemovalCase& c = GetParam();
  EffectSpawnController* spawner = Spawner("[" + std::to_string(c.number) + "]");
  ASSERT_NE(spawner, nullptr);
  spawner->ShowEffect({}, 0);
  ASSERT_EQ(spawner->transform()->childCount(), 1);
  engine::Ref<engine::GameObject> fx = spawner->transform()->GetChild(0)->gameObject();
  if (c.switchOff) fx->SetActive(false);
  // The checks at 0.1 s and 0.25 s lie on either side of the 0.2 s wait. A switched-off fx_07 that
  // was still timed by its clip would last until about 0.7 s and fail the second one.
  AdvanceSeconds(0.1);
  EXPECT_TRUE(fx);
  AdvanceSeconds(0.15);
  EXPECT_FALSE(fx);
}

INSTANTIATE_TEST_SUITE_P(Effects, EarlyRemovalTest,
                         ::testing::Values(EarlyRemovalCase{"SwitchedOffBySomeoneElse", 7, true},
                                           EarlyRemovalCase{"WithoutAnAnimator", 8, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Quorbel::Dev
