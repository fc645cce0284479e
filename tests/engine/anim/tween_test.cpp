// Tweens on the virtual clock: exact ends, easing, punches, loops, delays,
// pausing, unscaled time, killing (by hand and with their target) and
// routines that wait for them.
#include <gtest/gtest.h>

#include "engine/anim/ease.h"
#include "engine/anim/tween.h"
#include "engine/core/time.h"
#include "engine/render/scene/sprite_renderer.h"
#include "tests/engine/anim/anim_fixture.h"

namespace engine::testing {
namespace {

using TweenTest = AnimTest;

TEST_F(TweenTest, MoveReachesItsTargetExactlyAtItsDurationAndCompletesOnce) {
  GameObject* o = GameObject::Create("bread");
  o->transform()->SetPosition({-4, 1, 0});
  int completed = 0;
  Tween t = Tween::Move(o->transform(), {-2, 1, 0}, 0.2f).OnComplete([&] { ++completed; });
  StepFrames(11);
  EXPECT_LT(o->transform()->position().x, -2);
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(completed, 0);
  StepFrames(1);  // 12 frames of 1/60 s
  // Compared exactly: the last step has to write the end value itself, as a position worked out
  // from summed frame times could miss it by a rounding error.
  EXPECT_EQ(o->transform()->position(), Vector3(-2, 1, 0));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.IsActive());
  // Extra frames after the end would show a callback that runs twice.
  StepFrames(5);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, StartsFromWhereTheTargetIsWhenItStarts) {
  GameObject* o = GameObject::Create("o");
  Tween::LocalMoveX(o->transform(), 10, 1).SetDelay(0.5f);
  StepFrames(10);
  o->transform()->SetLocalPosition({4, 7, 0});  // moved during the delay
  AdvanceSeconds(0.5);
  // The delay ended 30 frames in; 10 frames of the 1 s tween have run since, from 4 (not 0).
  EXPECT_NEAR(o->transform()->localPosition().x, 4 + 6 * (10 / 60.0f), 1e-3f);
  EXPECT_FLOAT_EQ(o->transform()->localPosition().y, 7) << "only x is tweened";
  // 70 frames of the 1 s tween have now gone by, so this also checks that it stops at 10 and does
  // not run on.
  StepFrames(60);
  EXPECT_FLOAT_EQ(o->transform()->localPosition().x, 10);
}

// A curve and the x it gives at half time on a tween from 0 to 1, where x is the curve's value
// itself.
struct EaseCase {
  Ease ease;
  float midpoint;
};

class EaseMidpointTest : public AnimTest, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(EaseMidpointTest, TweenIsAtTheCurvesValueHalfWay) {
  GameObject* o = GameObject::Create("o");
  Tween::LocalMoveX(o->transform(), 1, 1).SetEase(GetParam().ease);
  StepFrames(30);
  EXPECT_NEAR(o->transform()->localPosition().x, GetParam().midpoint, 1e-4f);
  StepFrames(30);
  EXPECT_FLOAT_EQ(o->transform()->localPosition().x, 1) << "every curve ends at the end value";
}

// With t = 0.5 the "in" curves are powers of t: 0.25 for the square and 0.125 for the cube. The
// "out" curves are the same mirrored, 1 - 0.25 = 0.75 and 1 - 0.125 = 0.875. Linear and InOutQuad
// both pass through 0.5.
INSTANTIATE_TEST_SUITE_P(Curves, EaseMidpointTest,
                         ::testing::Values(EaseCase{Ease::Linear, 0.5f}, EaseCase{Ease::OutQuad, 0.75f},
                                           EaseCase{Ease::InQuad, 0.25f}, EaseCase{Ease::InOutQuad, 0.5f},
                                           EaseCase{Ease::OutCubic, 0.875f}, EaseCase{Ease::InCubic, 0.125f}));

TEST(EaseCurves, EveryCurveRunsFromZeroToOneAndPunchReturnsToZero) {
  // Walks the enum by number, so Punch has to stay the last value and the numbers must have no
  // gaps. A curve added after Punch would not be checked here.
  for (int i = 0; i <= static_cast<int>(Ease::Punch); ++i) {
    auto e = static_cast<Ease>(i);
    float end = e == Ease::Punch ? 0.0f : 1.0f;
    EXPECT_NEAR(Evaluate(e, 0), 0, 1e-5f) << i;
    EXPECT_NEAR(Evaluate(e, 1), end, 1e-5f) << i;
  }
  EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f) << "OutBack overshoots";
  EXPECT_EQ(EaseFromName("OutBounce"), Ease::OutBounce);
  // Names are matched with their case, and an unknown one gives an empty result instead of a
  // default curve.
  EXPECT_EQ(EaseFromName("outbounce"), std::nullopt);
}

TEST_F(TweenTest, PunchScaleSwingsAndSettlesOnTheStartScale) {
  GameObject* o = GameObject::Create("btn");
  o->transform()->SetLocalScale({2, 2, 1});
  bool done = false;
  // The punch is added to the start scale: 0.5 on top of 2 can reach about 2.5, and the test asks
  // for more than 2.3. 0.5 s is 30 frames, of which the loop below takes 29 and the last one
  // settles the scale.
  Tween::PunchScale(o->transform(), {0.5f, 0.5f, 0}, 0.5f, 10, 0).OnComplete([&] { done = true; });
  float lowest = 2, highest = 2;
  for (int i = 0; i < 29; ++i) {
    StepFrames(1);
    lowest = std::min(lowest, o->transform()->localScale().x);
    highest = std::max(highest, o->transform()->localScale().x);
  }
  EXPECT_GT(highest, 2.3f);
  EXPECT_GE(lowest, 2.0f) << "elasticity 0 never swings back past the start";
  StepFrames(1);
  EXPECT_TRUE(done);
  EXPECT_EQ(o->transform()->localScale(), Vector3(2, 2, 1));
}

TEST_F(TweenTest, PunchValueKeepsTheVideoIconsSquashPositive) {
  // Scale x from s toward 0.1 s and back, y so that x * y stays s * s.
  GameObject* icon = GameObject::Create("icon");
  const float s = 1.2f;
  icon->transform()->SetLocalScale({s, s, 1});
  float lowest = s;
  bool opened = false;
  // The value heads from 1.2 toward 0.12, and the Punch curve, which ends at 0, brings it back to
  // 1.2. v must stay above 0 because y is s * s / v: at v = 0.6 y is 1.44 / 0.6 = 2.4, while a v
  // at or below 0 would divide by zero or turn the icon over.
  Tween::Value(s, 0.1f * s, 0.5f,
               [&, t = icon->transform()](float v) {
                 lowest = std::min(lowest, v);
                 t->SetLocalScale({v, s * s / v, 1});
               })
      .SetEase(Ease::Punch)
      .SetLink(icon)
      .OnComplete([&] { opened = true; });
  AdvanceSeconds(0.5);
  EXPECT_TRUE(opened);
  EXPECT_LT(lowest, 0.5f * s) << "it swings toward the target";
  EXPECT_GT(lowest, 0.0f);
  EXPECT_NEAR(icon->transform()->localScale().x, s, 1e-5f);
}

// One way of looping and the x expected at chosen frames. loops counts the passes, and -1 goes on
// without end.
struct LoopCase {
  const char* name;
  LoopType type;
  int loops;
  std::vector<std::pair<int, float>> samples;  // (frames since the start, x) of 0.5 s passes from 0 to 1
  bool completes;                              // by the last sample
};

class LoopTest : public AnimTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopTest, PassesGoAgainOrBack) {
  const LoopCase& p = GetParam();
  GameObject* o = GameObject::Create("o");
  int completed = 0;
  Tween t = Tween::LocalMoveX(o->transform(), 1, 0.5f).SetLoops(p.loops, p.type).OnComplete([&] { ++completed; });
  int frames = 0;
  for (auto [frame, x] : p.samples) {
    // Samples count from the start, so this steps just the difference. Their frame numbers have to
    // rise within a case.
    StepFrames(frame - frames);
    frames = frame;
    EXPECT_NEAR(o->transform()->localPosition().x, x, 1e-4f) << "after " << frame << " frames";
  }
  EXPECT_EQ(completed, p.completes ? 1 : 0);
  EXPECT_EQ(t.IsActive(), !p.completes);
}

// A pass is 30 frames. Frame 39 is 9 frames into the second pass, 0.3 of it: Restart shows 0.3,
// while Yoyo is on its way back and shows 1 - 0.3 = 0.7. Frame 615 is 20 whole passes and half of
// one going forward, so 0.5.
INSTANTIATE_TEST_SUITE_P(
    Loops, LoopTest,
    ::testing::Values(
        LoopCase{"YoyoTwice", LoopType::Yoyo, 2, {{15, 0.5f}, {27, 0.9f}, {39, 0.7f}, {51, 0.3f}, {60, 0}}, true},
        LoopCase{"RestartTwice", LoopType::Restart, 2, {{15, 0.5f}, {27, 0.9f}, {39, 0.3f}, {51, 0.7f}, {60, 1}}, true},
        // An odd number of back-and-forth passes ends at the far end.
        LoopCase{"YoyoThrice", LoopType::Yoyo, 3, {{51, 0.3f}, {75, 0.5f}, {90, 1}}, true},
        LoopCase{"YoyoForever", LoopType::Yoyo, -1, {{51, 0.3f}, {75, 0.5f}, {111, 0.3f}, {615, 0.5f}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, KillingTheTargetObjectKillsItsTweens) {
  GameObject* card = GameObject::Create("card");
  auto* sr = card->AddComponent<SpriteRenderer>();
  int completed = 0, updates = 0;
  Tween move = Tween::LocalMove(card->transform(), {5, 0, 0}, 1).OnComplete([&] { ++completed; });
  Tween tint = Tween::Color(sr, Color::clear(), 1).OnComplete([&] { ++completed; });
  // A value tween has no target object of its own. The link to the renderer is what ends it along
  // with the card.
  Tween value = Tween::Value(0, 10, 1, [&](float) { ++updates; }).SetLink(sr).OnComplete([&] { ++completed; });
  StepFrames(10);
  int updatesBefore = updates;
  Destroy(card);
  StepFrames(60);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(tint.IsActive());
  EXPECT_FALSE(value.IsActive());
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(updates, updatesBefore + 1) << "the frame the destruction was asked in still runs";
  move.Kill(true);  // safe on a dead tween of a dead target
  EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, KillByTargetEndsTheTweensOfThatTargetOnly) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  auto* sr = a->AddComponent<SpriteRenderer>();
  Tween::Scale(a->transform(), 2, 1);
  Tween::Color(sr, Color::black(), 1);
  Tween other = Tween::Scale(b->transform(), 2, 1);
  StepFrames(1);
  // The transform alone covers the scale tween, so the colour tween on the renderer survives this
  // call and is left for the next one to count.
  EXPECT_EQ(Tween::Kill(a->transform()), 1);
  EXPECT_EQ(Tween::Kill(a), 1) << "the object's components' tweens too";
  EXPECT_TRUE(other.IsActive());
  EXPECT_EQ(Tween::ActiveCount(), 1);
}

TEST_F(TweenTest, KillCompletingWritesTheEndAndCallsBack) {
  GameObject* o = GameObject::Create("o");
  int completed = 0;
  Tween a = Tween::LocalMoveY(o->transform(), 3, 1).OnComplete([&] { ++completed; });
  StepFrames(5);
  // With true the tween jumps to its end value and calls back at once, without a frame in between.
  a.Kill(true);
  EXPECT_FLOAT_EQ(o->transform()->localPosition().y, 3);
  EXPECT_EQ(completed, 1);
  Tween b = Tween::LocalMoveY(o->transform(), 9, 1).OnComplete([&] { ++completed; });
  StepFrames(5);
  b.Kill();
  StepFrames(60);
  // The second tween ran 5 of its 60 frames from 3 toward 9. A plain Kill leaves y where it was
  // and does not call back.
  EXPECT_LT(o->transform()->localPosition().y, 9);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, PausedTweensWaitAndUnscaledOnesIgnoreTheTimeScale) {
  GameObject* o = GameObject::Create("o");
  Tween paused = Tween::LocalMoveX(o->transform(), 1, 0.5f);
  paused.Pause();
  EXPECT_FALSE(paused.IsPlaying());
  StepFrames(60);
  EXPECT_FLOAT_EQ(o->transform()->localPosition().x, 0);
  paused.Play();
  // A full 30 frames are needed after Play, as the 60 frames spent paused do not count toward the
  // 0.5 s.
  StepFrames(30);
  EXPECT_FLOAT_EQ(o->transform()->localPosition().x, 1);

  Time::SetTimeScale(0);
  GameObject* p = GameObject::Create("p");
  // Heads back to 0, so that any progress with the time scale at 0 would move x off 1.
  Tween scaled = Tween::LocalMoveX(o->transform(), 0, 0.5f);
  Tween unscaled = Tween::LocalMoveX(p->transform(), 1, 0.5f).SetUpdate(true);
  StepFrames(30);
  EXPECT_FLOAT_EQ(o->transform()->localPosition().x, 1);
  EXPECT_FLOAT_EQ(p->transform()->localPosition().x, 1);
  EXPECT_TRUE(scaled.IsActive());
  EXPECT_FALSE(unscaled.IsActive());
  // The time scale is set through a static function and belongs to no tween, so the test puts it
  // back itself.
  Time::SetTimeScale(1);
}

TEST_F(TweenTest, ACompletionCallbackCanStartTheNextTween) {
  // A card flip: edge-on in 0.25 s, then back in 0.25 s.
  GameObject* card = GameObject::Create("card_surface");
  Transform* t = card->transform();
  bool flipped = false;
  // The second rotation is created inside the first one's callback, while tweens are being
  // updated, so the update has to cope with a new tween appearing. t is copied into the callback;
  // flipped stays a reference to the test's local, which outlives both tweens.
  Tween::LocalRotate(t, {0, 90, 0}, 0.25f).OnComplete([&, t] {
    Tween::LocalRotate(t, {0, 0, 0}, 0.25f).OnComplete([&] { flipped = true; });
  });
  StepFrames(15);
  EXPECT_FLOAT_EQ(t->localEulerAngles().y, 90);
  // 15 + 14 + 1 = 30 frames for two turns of 0.25 s: the handover neither loses nor gains a frame.
  StepFrames(14);
  EXPECT_FALSE(flipped);
  StepFrames(1);
  EXPECT_TRUE(flipped);
  EXPECT_FLOAT_EQ(t->localEulerAngles().y, 0);
}

// Notes the frame in which each wait ends, and -1 stands for a wait that has not ended yet. It
// waits in three ways: on a tween's own completion, on a condition about a tween, and on an empty
// handle.
class Waiter : public Component {
 public:
  Routine CorWait(Transform* target) {
    co_await Tween::Move(target, {1, 0, 0}, 0.2f).WaitForCompletion();
    resumedAt = Time::frameCount();
    Tween scale = Tween::Scale(target, 3, 0.1f);
    // By reference: g++ 12 destroys a lambda made inside a co_await expression
    // twice, so a lambda there must not own anything (the handle lives in this frame).
    co_await Until([&scale] { return !scale.IsActive(); });
    secondAt = Time::frameCount();
    co_await Tween().WaitForCompletion();  // an empty handle does not wait
    thirdAt = Time::frameCount();
  }
  int64_t resumedAt = -1, secondAt = -1, thirdAt = -1;
};

TEST_F(TweenTest, ARoutineWaitsForATween) {
  GameObject* o = GameObject::Create("o");
  auto* w = o->AddComponent<Waiter>();
  w->StartRoutine(w->CorWait(o->transform()));
  StepFrames(12);
  EXPECT_EQ(w->resumedAt, -1) << "completed in this frame's animation phase, after routines ran";
  StepFrames(1);
  EXPECT_EQ(w->resumedAt, 13);
  StepFrames(7);
  EXPECT_EQ(w->secondAt, 20);
  // The same frame as the second wait: an empty handle lets the routine go straight on.
  EXPECT_EQ(w->thirdAt, 20);
  EXPECT_EQ(o->transform()->localScale(), Vector3(3, 3, 3));
}

TEST_F(TweenTest, ColorTweensNeedAColour) {
  GameObject* o = GameObject::Create("o");
  auto* sr = o->AddComponent<SpriteRenderer>();
  sr->color = Color(1, 1, 1, 1);
  Tween::Fade(sr, 0, 0.5f);
  // 15 frames are half of the 0.5 s fade, so alpha has gone from 1 to 0.5.
  StepFrames(15);
  EXPECT_NEAR(sr->color.a, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(sr->color.r, 1) << "a fade leaves the colour alone";
  // A Transform has no colour to change. The call logs a line and returns an empty handle, which
  // tests as false, so a caller can find out that nothing was started.
  Tween none = Tween::Color(o->transform(), Color::black(), 1);
  EXPECT_FALSE(none);
  EXPECT_TRUE(log().Contains("colour tween on a component without a colour (Transform)"));
}

}  // namespace
}  // namespace engine::testing
