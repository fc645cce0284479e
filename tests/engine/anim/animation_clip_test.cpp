// Clips and controllers: sampling key frames, reading the JSON formats, and
// loading both through Resources and templates.
#include <gtest/gtest.h>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/render/scene/sprite_renderer.h"
#include "tests/engine/anim/anim_fixture.h"

namespace engine::testing {
namespace {

// Checks animation data at three depths. Curves built in code by ThreeKeys are sampled at chosen
// times; JSON text is given straight to the FromJson readers and the result compared field by
// field; and files written to a temporary folder are loaded through Resources, instantiated from a
// template and played for some frames. The reader tests create their LogCapture before parsing,
// because a bad entry is often dropped or replaced while the rest is kept, and the log is where
// that shows.
AnimationCurve ThreeKeys(Interpolation interpolation) {
  // 0 at 0 s, 10 at 1 s, 0 at 2 s.
  AnimationClip clip;
  AnimationCurve& c = clip.AddCurve("", AnimProperty::LocalPosition, 0, 1, interpolation);
  // Only the first pair names its type; the other braces take theirs from it.
  for (auto [t, v] : {std::pair{0.0f, 0.0f}, {1.0f, 10.0f}, {2.0f, 0.0f}}) {
    Keyframe k;
    k.time = t;
    k.value[0] = v;
    c.keys.push_back(k);
  }
  // Returned by value, so the caller gets a copy: c refers to a curve inside the local clip, which
  // is gone after the return.
  return c;
}

// One sampling time on the ThreeKeys curve and the value due there; linear at 1.5 s, for example,
// is half way down from 10 to 0, so 5.
struct SampleCase {
  Interpolation interpolation;
  float time;
  float expected;
};

class CurveSampleTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(CurveSampleTest, ValueAtTime) {
  const SampleCase& p = GetParam();
  // No case expects -1, so a Sample that wrote nothing would fail instead of passing by luck.
  float out[4] = {-1, -1, -1, -1};
  ThreeKeys(p.interpolation).Sample(p.time, out);
  EXPECT_NEAR(out[0], p.expected, 1e-5f) << "t = " << p.time;
}

// The smooth values follow 3u² - 2u³, with u the share of the time between two keys. At 1.75 s u
// is 0.75 on the way down from 10 to 0: the eased share is 0.84375, which leaves 1.5625. The step
// cases at 0.99 and 1.0 pin the change to the key's own time.
INSTANTIATE_TEST_SUITE_P(
    Keys, CurveSampleTest,
    ::testing::Values(
        // Outside the keys the nearest key holds.
        SampleCase{Interpolation::Linear, -1.0f, 0}, SampleCase{Interpolation::Linear, 3.0f, 0},
        SampleCase{Interpolation::Linear, 0.0f, 0}, SampleCase{Interpolation::Linear, 0.25f, 2.5f},
        SampleCase{Interpolation::Linear, 1.0f, 10}, SampleCase{Interpolation::Linear, 1.5f, 5},
        SampleCase{Interpolation::Linear, 2.0f, 0},
        // Step holds each key until the next one.
        SampleCase{Interpolation::Step, 0.99f, 0}, SampleCase{Interpolation::Step, 1.0f, 10},
        SampleCase{Interpolation::Step, 1.99f, 10},
        // Smooth eases in and out: a quarter of the way in time is 15.625 % of the way in value.
        SampleCase{Interpolation::Smooth, 0.25f, 1.5625f}, SampleCase{Interpolation::Smooth, 0.5f, 5},
        SampleCase{Interpolation::Smooth, 1.75f, 1.5625f}));

TEST(AnimationClipJson, ReadsPropertiesComponentsAndEvents) {
  LogCapture log;
  auto clip = AnimationClip::FromJson(R"({
    "loop": true,
    "curves": [
      {"path": "", "property": "localPosition", "keys": [[0, 0, 0], [0.5, 1, 2]]},
      {"path": "ch", "property": "localScale.y", "keys": [{"t": 0, "v": 1}, {"t": 0.25, "v": 2}],
       "interpolation": "smooth"},
      {"path": "ch", "property": "rotation", "keys": [[0, 0], [1.5, 90]]},
      {"path": "ch", "property": "color", "keys": [[0, "#FF000080"], [1, [0, 1, 0, 1]]]},
      {"path": "glow", "property": "active", "keys": [[0, false], [0.3, true]], "interpolation": "linear"},
      {"path": "", "property": "wobble", "keys": [[0, 1]]},
      {"path": "", "property": "localPosition.w", "keys": [[0, 1]]}
    ],
    "events": [{"time": 0.4, "function": "Late"}, {"time": 0.1, "function": "Early", "string": "tap", "int": 2}]
  })", "test.anim.json");
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->loop);
  // The latest key over all curves decides, here the rotation's at 1.5 s; the last event, at 0.4
  // s, comes earlier.
  EXPECT_FLOAT_EQ(clip->length, 1.5f);  // no length given: the last key's time
  // Seven curves are listed; the two with unknown properties are dropped, and the rest keep their
  // order, so the indexes below match the JSON.
  ASSERT_EQ(clip->curves.size(), 5u);

  const AnimationCurve& pos = clip->curves[0];
  EXPECT_EQ(pos.property, AnimProperty::LocalPosition);
  // A curve drives count components starting at index first: x and y here, y alone for
  // localScale.y below.
  EXPECT_EQ(pos.first, 0);
  EXPECT_EQ(pos.count, 2);
  const AnimationCurve& scaleY = clip->curves[1];
  EXPECT_EQ(scaleY.path, "ch");
  EXPECT_EQ(scaleY.first, 1);
  EXPECT_EQ(scaleY.count, 1);
  EXPECT_EQ(scaleY.interpolation, Interpolation::Smooth);
  const AnimationCurve& turn = clip->curves[2];
  EXPECT_EQ(turn.first, 2) << "a single rotation number turns about z";
  const AnimationCurve& color = clip->curves[3];
  EXPECT_EQ(color.count, 4);
  // The hex colour carries alpha in its last two digits, 80, which is 128 of 255; the second key
  // gives its colour as a list of numbers instead.
  EXPECT_NEAR(color.keys[0].value[3], 128 / 255.0f, 1e-3f);
  // The JSON asks for linear here and is overruled.
  EXPECT_EQ(clip->curves[4].interpolation, Interpolation::Step) << "the active flag has no values in between";

  ASSERT_EQ(clip->events.size(), 2u);
  EXPECT_EQ(clip->events[0].functionName, "Early");  // put in time order
  EXPECT_EQ(clip->events[0].stringParameter, "tap");
  EXPECT_EQ(clip->events[0].intParameter, 2);

  EXPECT_TRUE(log.Contains("unknown property 'wobble'"));
  EXPECT_TRUE(log.Contains("unknown property 'localPosition.w'"));
}

// Two different refusals: text that does not parse, and valid JSON whose top level is a list. Both
// give null and a log line naming the source passed in.
TEST(AnimationClipJson, RefusesWhatIsNotAClip) {
  LogCapture log;
  EXPECT_EQ(AnimationClip::FromJson("{ not json", "broken.anim.json"), nullptr);
  EXPECT_EQ(AnimationClip::FromJson("[1, 2]", "list.anim.json"), nullptr);
  EXPECT_TRUE(log.Contains("broken.anim.json is not valid JSON"));
  EXPECT_TRUE(log.Contains("list.anim.json does not hold a JSON object"));
}

TEST(AnimatorControllerJson, ReadsStatesParametersAndTransitions) {
  LogCapture log;
  auto c = AnimatorController::FromJson(R"({
    "defaultState": "idle",
    "parameters": [{"name": "pop", "type": "trigger"}, {"name": "isFast", "type": "bool", "default": true},
                   {"name": "n", "type": "int", "default": 3}, {"name": "bad", "type": "colour"}],
    "states": [
      {"name": "touch", "clip": {"length": 0.5}},
      {"name": "idle", "clip": {"length": 2, "loop": true}, "speed": 2},
      {"name": "once", "clip": {"length": 1, "loop": true}, "loop": false}
    ],
    "transitions": [
      {"from": "*", "to": "touch", "conditions": [{"param": "pop"}], "toSelf": false},
      {"from": "touch", "to": "idle"},
      {"from": "idle", "to": "once", "conditions": [{"param": "n", "mode": "greater", "value": 4}], "exitTime": 0.5},
      {"from": "idle", "to": "nowhere"},
      {"from": "idle", "to": "touch", "conditions": [{"param": "missing"}]}
    ]
  })", "bubble.controller.json");
  ASSERT_NE(c, nullptr);
  // defaultState is an index into states, not a name; idle is listed second, so this also shows
  // that the first state is not simply taken.
  EXPECT_EQ(c->states[c->defaultState].name, "idle");
  EXPECT_FLOAT_EQ(c->states[1].speed, 2);
  EXPECT_TRUE(c->states[1].loop);
  EXPECT_FALSE(c->states[2].loop) << "the state's loop overrides its clip's";
  // The fourth parameter, of type colour, is dropped without failing the controller.
  ASSERT_EQ(c->parameters.size(), 3u);
  EXPECT_TRUE(c->parameters[1].defaultBool);
  EXPECT_EQ(c->parameters[2].defaultInt, 3);

  ASSERT_EQ(c->transitions.size(), 3u) << "transitions naming unknown states or parameters are skipped";
  const AnimatorTransition& any = c->transitions[0];
  EXPECT_EQ(any.from, AnimatorTransition::kAnyState);
  EXPECT_FALSE(any.canTransitionToSelf);
  // A condition without an exitTime lets the transition start at any point of the pass.
  EXPECT_FALSE(any.hasExitTime);
  const AnimatorTransition& back = c->transitions[1];
  EXPECT_TRUE(back.hasExitTime) << "without conditions a transition waits for the end of the pass";
  EXPECT_FLOAT_EQ(back.exitTime, 1);
  // Listed third and still third, since both skipped transitions come after it.
  const AnimatorTransition& more = c->transitions[2];
  ASSERT_EQ(more.conditions.size(), 1u);
  EXPECT_EQ(more.conditions[0].mode, ConditionMode::Greater);
  EXPECT_FLOAT_EQ(more.conditions[0].threshold, 4);
  EXPECT_FLOAT_EQ(more.exitTime, 0.5f);
  EXPECT_TRUE(log.Contains("unknown state"));
  EXPECT_TRUE(log.Contains("unknown parameter 'missing'"));
  EXPECT_TRUE(log.Contains("a parameter needs a name and a type"));
}

// Numbers outside the field's type are logged and give the default; the
// entry is kept (an int 1e30 used to be converted with undefined behaviour).
TEST(AnimationJson, NumbersOutOfRangeGiveTheDefault) {
  LogCapture log;
  // 1e39 is above the largest float, about 3.4e38, and 1e30 is far above the largest int, so all
  // three numbers are refused.
  auto clip = AnimationClip::FromJson(R"({"name": "x", "length": 1e39,
      "events": [{"time": 0.1, "function": "Hit", "int": 1e30, "float": 1e39}]})", "x.anim.json");
  ASSERT_NE(clip, nullptr);
  EXPECT_FLOAT_EQ(clip->length, 0.1f) << "from its last event, as without a length";
  ASSERT_EQ(clip->events.size(), 1u);
  EXPECT_EQ(clip->events[0].intParameter, 0);
  EXPECT_EQ(clip->events[0].floatParameter, 0);
  EXPECT_TRUE(log.Contains("x.anim.json: \"int\" 1e+30 is out of range; 0 used"));

  auto c = AnimatorController::FromJson(R"({"parameters": [
      {"name": "p", "type": "int", "default": 1e300}, {"name": "f", "type": "float", "default": 3e9}],
      "states": [{"name": "a"}]})", "p.controller.json");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->parameters[0].defaultInt, 0);
  // 3e9 would not fit an int but fits a float, so it is kept: the range checked is that of the
  // parameter's own type.
  EXPECT_EQ(c->parameters[1].defaultFloat, 3e9f);
  EXPECT_TRUE(log.Contains("the default 1e+300 of parameter 'p' is out of range; 0 used"));

  // The brackets are balanced, so the text is well formed and only its depth, 200 lists inside an
  // object, gets it refused.
  EXPECT_EQ(AnimationClip::FromJson("{\"k\":" + std::string(200, '[') + std::string(200, ']') + "}", "deep.anim.json"),
            nullptr);
  EXPECT_TRUE(log.Contains("deep.anim.json is refused: nested deeper than 128 levels"));
}

// Having no states refuses the whole controller, unlike a bad parameter or transition, which is
// only left out.
TEST(AnimatorControllerJson, NeedsAtLeastOneState) {
  LogCapture log;
  EXPECT_EQ(AnimatorController::FromJson(R"({"states": []})", "empty.controller.json"), nullptr);
  EXPECT_TRUE(log.Contains("empty.controller.json has no states"));
}

using AnimationResourcesTest = AnimTest;

TEST_F(AnimationResourcesTest, TemplateAnimatorLoadsItsControllerAndClipsByPath) {
  // "pop.anim.json" is the resource ".../pop": the file name ends at its first dot.
  Write("fx/anim/pop.anim.json", R"({"length": 1, "curves": [
      {"path": "star", "property": "localScale", "keys": [[0, 0, 0], [1, 2, 2]]}]})");
  Write("fx/anim/spin.anim.json", R"({"length": 1, "loop": true, "curves": [
      {"path": "star", "property": "rotation", "keys": [[0, 0], [1, 360]]}]})");
  // The two clips are named in both ways: "./pop" starts from the controller's own folder,
  // "fx/anim/spin" from the resource root.
  Write("fx/anim/star.controller.json", R"({"states": [
      {"name": "pop", "clip": "./pop"}, {"name": "spin", "clip": "fx/anim/spin"}]})");
  Write("fx/star_fx.json", R"({"name": "star_fx",
      "components": [{"type": "Animator", "controller": "fx/anim/star", "speed": 2}],
      "children": [{"name": "star", "scale": 1}]})");

  auto clip = Resources::Load<AnimationClip>("fx/anim/pop");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name, "pop");
  auto controller = Resources::Load<AnimatorController>("fx/anim/star");
  ASSERT_NE(controller, nullptr);
  // Compares pointers, not contents: the controller must hold the very clip object loaded above.
  EXPECT_EQ(controller->states[0].clip, clip) << "the clip is shared through the cache";
  EXPECT_NE(controller->states[1].clip, nullptr);

  GameObject* fx = Instantiate(Resources::Load<Template>("fx/star_fx"));
  ASSERT_NE(fx, nullptr);
  auto* animator = fx->GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->controller(), controller);
  EXPECT_FLOAT_EQ(animator->speed, 2);
  // The controller file names no defaultState, so the first state listed is the one that starts.
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("pop"));

  StepFrames(16);  // the first frame shows time 0, then 15 frames at twice the speed: half the clip
  // 15 frames at 60 a second are 0.25 s, doubled by the speed to 0.5 s; the scale goes from 0 to 2
  // over 1 s, so x is 1.
  EXPECT_NEAR(fx->transform()->Find("star")->localScale().x, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace engine::testing
