// The particle emitter: bursts, rate, lifetime, limits, gravity, stopping,
// deactivation, repeatable runs, and what it draws.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "engine/anim/particle_emitter.h"
#include "engine/core/screen.h"
#include "engine/render/render_device.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_system.h"
#include "tests/engine/anim/anim_fixture.h"

namespace engine::testing {
namespace {

// Gives the tests an emitter that makes nothing by itself: with the rate at 0, particles come from
// the bursts or Emit calls of the test, so counts can be exact. The fixed seed makes the random
// choices repeat.
class ParticleTest : public AnimTest {
 protected:
  ParticleEmitter* Emitter(const char* name = "sparkle") {
    auto* e = GameObject::Create(name)->AddComponent<ParticleEmitter>();
    e->rateOverTime = 0;
    e->randomSeed = 7;
    return e;
  }
};

TEST_F(ParticleTest, BurstsComeAtOnceAndLiveTheirLifetime) {
  ParticleEmitter* e = Emitter();
  e->bursts = {{0, 20}, {0.5f, 5}};
  e->startLifetime = 1;
  e->loop = false;
  e->duration = 1;
  StepFrames(1);
  EXPECT_EQ(e->particleCount(), 20) << "a burst at 0 comes in the first frame";
  // 30 frames after the first is 0.5 s, when the second burst joins: 20 + 5 = 25.
  StepFrames(30);
  EXPECT_EQ(e->particleCount(), 25);
  StepFrames(31);  // 61 frames after their birth: the first burst's particles are gone
  EXPECT_EQ(e->particleCount(), 5);
  EXPECT_FALSE(e->isPlaying()) << "a cycle that does not loop stops emitting at its end";
  // The second burst was born 31 frames after the first check's start, so 30 more frames take it
  // past its 1 s as well.
  StepFrames(30);
  EXPECT_EQ(e->particleCount(), 0);
}

TEST_F(ParticleTest, RateOverTimeAndTheParticleLimit) {
  ParticleEmitter* e = Emitter();
  e->rateOverTime = 30;
  // Longer than the whole test, so no particle dies and the count depends on the rate and the
  // limit alone.
  e->startLifetime = 10;
  AdvanceSeconds(1);
  EXPECT_NEAR(e->particleCount(), 30, 1);
  // The next second would bring the count to about 60. The limit stops it at 40, and it holds for
  // particles asked for by hand through Emit too.
  e->maxParticles = 40;
  AdvanceSeconds(1);
  EXPECT_EQ(e->particleCount(), 40);
  e->Emit(5);
  EXPECT_EQ(e->particleCount(), 40);
}

// Counts and rates far past what an emitter can show are clamped with a line
// from a file and capped when set in code; the emitter still fills up (they
// used to overflow an int, which emitted nothing).
TEST_F(ParticleTest, HugeCountsAndRatesFillTheEmitterWithoutOverflow) {
  // line is the exact log text expected and lines how often it appears: twice for the bursts, as
  // each of the two is clamped by itself.
  struct Case {
    const char* name;
    const char* fields;
    const char* line;
    int lines;
  };
  const Case cases[] = {
      {"bursts", R"("bursts": [{"time": 0, "count": 2000000000}, {"time": 0, "count": 2000000000}])",
       "a burst's count 2000000000 is outside 0 to 10000; clamped", 2},
      {"rate", R"("rateOverTime": 1e30, "loop": true)", "rateOverTime 1e+30 is outside 0 to 1000000; clamped", 1},
  };
  for (const Case& c : cases) {
    log().Clear();
    Write(std::string("fx/") + c.name + ".json", std::string(R"({"name": "p", "components": [{"type": "ParticleEmitter", )") +
                                                     c.fields + R"(, "playOnAwake": true}]})");
    GameObject* p = Instantiate(Resources::Load<Template>(std::string("fx/") + c.name));
    ASSERT_NE(p, nullptr) << c.name;
    StepFrames(1);
    // 1000 is the limit of an emitter whose maxParticles was not set. Both cases ask for far more
    // in one frame even after clamping: two bursts of 10000, or 1000000 / 60, about 16667.
    EXPECT_EQ(p->GetComponent<ParticleEmitter>()->particleCount(), 1000) << c.name;
    EXPECT_EQ(log().Count(c.line), c.lines) << c.name;
    DestroyImmediate(p);
  }
  ParticleEmitter* e = Emitter("in_code");
  // Two counts of INT_MAX cannot be added in an int, so this checks the sum as well as the single
  // values.
  e->bursts = {{0, INT_MAX}, {0, INT_MAX}};
  e->rateOverTime = 1e30f;
  StepFrames(2);
  EXPECT_EQ(e->particleCount(), 1000);
}

TEST_F(ParticleTest, LoopingCyclesRepeatTheirBursts) {
  ParticleEmitter* e = Emitter();
  e->duration = 0.5f;
  e->bursts = {{0, 3}};
  e->startLifetime = 10;
  // 4 cycles of 3 particles give 12, and none has died with a lifetime of 10 s. Stopping at 1.6 s
  // stays clear of the cycle boundary at 1.5 s.
  AdvanceSeconds(1.6);  // cycles start at 0, 0.5, 1.0 and 1.5 s
  EXPECT_EQ(e->particleCount(), 12);
}

TEST_F(ParticleTest, GravityPullsAndSimulationSpeedHurries) {
  ParticleEmitter* e = Emitter();
  e->startSpeed = {0, 0};
  e->gravityModifier = 1;
  e->simulationSpeed = 2;
  e->startLifetime = 5;
  e->Emit(1);
  // At double speed this is 0.5 s for the particle. Starting at rest it reaches -9.81 * 0.5, about
  // -4.9, and falls about 9.81 * 0.5 * 0.5 / 2, or 1.2 units, hence the limit of -1 below.
  AdvanceSeconds(0.25);
  ASSERT_EQ(e->particleCount(), 1);
  const auto& p = e->particles()[0];
  EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-3f);
  EXPECT_LT(p.position.y, -1.0f);
}

TEST_F(ParticleTest, StartSpeedAndSpreadAimTheParticles) {
  ParticleEmitter* e = Emitter();
  e->startSpeed = {2, 3};
  e->direction = 90;
  // The spread is the full width of the fan, half on each side of the direction: 90 - 30 = 60 to
  // 90 + 30 = 120 degrees. No frame runs before the check, so gravity or drift cannot bend the
  // angles.
  e->spread = 60;
  e->Emit(50);
  for (const auto& p : e->particles()) {
    float speed = p.velocity.magnitude();
    EXPECT_GE(speed, 2 - 1e-4f);
    EXPECT_LE(speed, 3 + 1e-4f);
    float angle = std::atan2(p.velocity.y, p.velocity.x) * Mathf::Rad2Deg;
    EXPECT_GE(angle, 60 - 1e-3f);
    EXPECT_LE(angle, 120 + 1e-3f);
  }
}

TEST_F(ParticleTest, StoppingKeepsTheLivingAndDeactivatingClearsThem) {
  ParticleEmitter* e = Emitter();
  e->rateOverTime = 60;
  e->startLifetime = 0.5f;
  AdvanceSeconds(0.25);
  int alive = e->particleCount();
  ASSERT_GT(alive, 0);
  e->Stop();
  StepFrames(1);
  EXPECT_FALSE(e->isPlaying());
  EXPECT_LE(e->particleCount(), alive);
  EXPECT_GT(e->particleCount(), 0);
  AdvanceSeconds(0.5);
  EXPECT_EQ(e->particleCount(), 0);

  // Switching off and on undoes the Stop above: enabling starts the emitter again by itself.
  e->gameObject()->SetActive(false);
  e->gameObject()->SetActive(true);
  EXPECT_TRUE(e->isPlaying()) << "play on awake starts again when enabled";
  AdvanceSeconds(0.25);
  EXPECT_GT(e->particleCount(), 0);
  e->gameObject()->SetActive(false);
  EXPECT_EQ(e->particleCount(), 0);
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
  ParticleEmitter* a = Emitter("a");
  ParticleEmitter* b = Emitter("b");
  // Both emitters carry the seed from Emitter and get the same settings, so positions and sizes
  // must agree exactly, not just nearly. Each therefore needs a random sequence of its own;
  // drawing from a shared one would make them differ.
  for (ParticleEmitter* e : {a, b}) {
    e->rateOverTime = 20;
    e->radius = 1;
    e->startSize = {0.1f, 0.5f};
  }
  AdvanceSeconds(0.5);
  ASSERT_EQ(a->particleCount(), b->particleCount());
  for (int i = 0; i < a->particleCount(); ++i) {
    EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
    EXPECT_EQ(a->particles()[i].size, b->particles()[i].size);
  }
}

TEST_F(ParticleTest, WorldSpaceParticlesStayWhereTheyWereEmitted) {
  ParticleEmitter* local = Emitter("local");
  ParticleEmitter* world = Emitter("world");
  world->worldSpace = true;
  for (ParticleEmitter* e : {local, world}) {
    e->startSpeed = {0, 0};
    e->startLifetime = 5;
    // The order matters: emit at x = 1, then move the emitter to 4. The local particle follows to
    // 4 and the world-space one stays at 1.
    e->transform()->SetPosition({1, 1, 0});
    e->Emit(1);
    e->transform()->SetPosition({4, 1, 0});
  }
  StepFrames(1);
  EXPECT_NEAR(local->bounds().center().x, 4, 1e-4f);
  EXPECT_NEAR(world->bounds().center().x, 1, 1e-4f);
}

TEST_F(ParticleTest, DrawsItsParticlesThroughTheRenderer) {
  // Set before the device is created, since SDL picks its video driver when video starts.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  DeviceOptions options;
  options.headless = true;
  options.width = 200;
  options.height = 100;
  std::string error;
  auto device = RenderDevice::Create(options, &error);
  if (!device) GTEST_SKIP() << "no headless renderer: " << error;
  RenderSystem* render = RenderSystem::Install(engine(), std::move(device));

  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  auto* camera = cam->AddComponent<Camera>();
  camera->orthographicSize = 1;  // 2 world units high: 100 pixels per unit
  camera->backgroundColor = Color::black();
  ParticleEmitter* e = Emitter();
  e->startSpeed = {0, 0};
  e->startSize = {0.5f, 0.5f};
  e->startColor = Color(1, 0, 0, 1);
  // The same as the start colour, so the particle's age cannot change what the pixel checks see.
  e->endColor = Color(1, 0, 0, 1);
  e->startLifetime = 5;
  e->Emit(1);
  StepFrames(1);

  Image shot;
  ASSERT_TRUE(render->Capture(shot));
  // The middle of the 200 by 100 picture is the world origin, where the emitter sits. A size of
  // 0.5 covers about 50 pixels there, from 75 to 125 across, so the pixel at (10, 10) is well
  // outside.
  Color middle = shot.GetPixel(100, 50);
  EXPECT_GT(middle.r, 0.5f) << "the dot is drawn at the emitter";
  EXPECT_LT(middle.g, 0.1f);
  EXPECT_LT(shot.GetPixel(10, 10).r, 0.1f) << "and nowhere else";
}

}  // namespace
}  // namespace engine::testing
