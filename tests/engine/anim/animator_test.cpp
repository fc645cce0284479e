// The animator: playing states from a normalised time, time past the end of
// a pass, transitions on parameters, rebinding, values put back, events and
// the keys of each property kind.
#include <gtest/gtest.h>

#include "engine/anim/animatable.h"
#include "engine/anim/animation_event.h"
#include "engine/anim/animator.h"
#include "engine/render/image.h"
#include "engine/render/scene/render_system.h"
#include "engine/render/scene/sprite.h"
#include "engine/render/scene/sprite_renderer.h"
#include "tests/engine/anim/anim_fixture.h"

namespace engine::testing {
namespace {

// x goes 0 -> 10 over 1 s in "move" (looping or not); "idle" animates nothing.
std::shared_ptr<AnimatorController> MoveController(bool loop) {
  std::string json = R"({"defaultState": "idle", "states": [
    {"name": "idle", "clip": {"length": 1, "loop": true}},
    {"name": "move", "clip": {"length": 1, "loop": LOOP,
      "curves": [{"path": "", "property": "localPosition.x", "keys": [[0, 0], [1, 10]]}]}}]})";
  // LOOP is a bare word that is not valid JSON, so it has to become true or false before FromJson
  // reads the text. The 4 is the length of the placeholder. The lower-case "loop" keys do not
  // match, because find compares case.
  json.replace(json.find("LOOP"), 4, loop ? "true" : "false");
  return AnimatorController::FromJson(json, "move.controller.json");
}

using AnimatorTest = AnimTest;

TEST_F(AnimatorTest, PlayFromHalfStartsHalfWay) {
  Animator* a = Animated("hero", MoveController(false));
  // One frame of "idle" goes by first, so Play has to interrupt a state that is already running.
  StepFrames(1);
  a->Play("move", 0, 0.5f);
  // The switch is seen at once, before any frame has shown it.
  AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("move"));
  // A state answers to its bare name and also to the name with its layer in front.
  EXPECT_TRUE(info.IsName("Base Layer.move"));
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
  EXPECT_FLOAT_EQ(info.length, 1);

  StepFrames(1);  // the first frame shows exactly the time played from
  EXPECT_FLOAT_EQ(a->transform()->localPosition().x, 5);
  StepFrames(1);
  // One more frame adds 1/60 s of a 1 s clip, and x covers 10 units in that second, so x is 5 +
  // 10/60, about 5.167.
  EXPECT_NEAR(a->transform()->localPosition().x, 5 + 10.0f / 60, 1e-4f);
}

// One run of the same clip past its end. Only the loop flag differs between the cases, so a
// difference in x can come from nothing else.
struct PastOneCase {
  bool loop;
  float expectedX;  // after 1.5 s
};

class NormalizedTimeTest : public AnimTest, public ::testing::WithParamInterface<PastOneCase> {};

TEST_P(NormalizedTimeTest, KeepsGrowingPastOne) {
  Animator* a = Animated("hero", MoveController(GetParam().loop));
  a->Play("move");
  StepFrames(1 + 90);  // the frame that shows time 0, then 1.5 s
  AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  // normalizedTime counts passes and is not wrapped into 0 to 1: 90 frames of 1/60 s on a 1 s clip
  // give 1.5. This holds for the state that does not loop too, although its pose has stopped at
  // the last key.
  EXPECT_NEAR(info.normalizedTime, 1.5f, 1e-4f);
  EXPECT_EQ(info.loop, GetParam().loop);
  // A looping state is half-way through its second pass; one that does not loop holds its end.
  EXPECT_NEAR(a->transform()->localPosition().x, GetParam().expectedX, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(LoopOrNot, NormalizedTimeTest,
                         ::testing::Values(PastOneCase{true, 5.0f}, PastOneCase{false, 10.0f}));

TEST_F(AnimatorTest, StateAndAnimatorSpeedsScaleTime) {
  auto c = MoveController(true);
  // The state's speed and the animator's multiply: 2 * 0.5 = 1, so the 30 frames after the first
  // give 0.5. Were the animator's speed ignored the result would be 1.0, and without the state's
  // it would be 0.25, so the check below tells all three apart.
  c->states[c->StateIndex("move")].speed = 2;
  Animator* a = Animated("hero", c);
  a->speed = 0.5f;
  a->Play("move");
  StepFrames(1 + 30);
  EXPECT_NEAR(StateTime(*a), 0.5f, 1e-4f);
  a->speed = 0;
  StepFrames(10);
  EXPECT_NEAR(StateTime(*a), 0.5f, 1e-4f) << "speed 0 pauses";
}

TEST_F(AnimatorTest, UnknownStateIsLoggedAndChangesNothing) {
  Animator* a = Animated("hero", MoveController(true));
  // No frame runs in this test. The time stays exactly 0.25 unless one of the failed calls below
  // resets it or falls back to another state.
  a->Play("move", 0, 0.25f);
  a->Play("jump");
  // The second call is there for the log check: a caller that repeats a wrong name must not add
  // another line.
  a->Play("jump");
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("move"));
  EXPECT_FLOAT_EQ(StateTime(*a), 0.25f);
  EXPECT_EQ(log().Count("no state 'jump'"), 1) << "reported once per animator";
  EXPECT_TRUE(a->HasState("move"));
  EXPECT_FALSE(a->HasState("jump"));
}

// "pop" plays once on a trigger from any state, then goes back to "idle";
// its start is counted by an event at time 0.
std::shared_ptr<AnimatorController> PopController() {
  // The condition on "pop" gives no mode, as a trigger is either set or not. The way back has
  // neither a condition nor an exitTime, so it is the end of the pass that lets it go. "pop" has
  // no curves: its event is the one trace it leaves.
  return AnimatorController::FromJson(R"({"defaultState": "idle",
    "parameters": [{"name": "pop", "type": "trigger"}],
    "states": [
      {"name": "idle", "clip": {"length": 1, "loop": true}},
      {"name": "pop", "clip": {"length": 0.5, "events": [{"time": 0, "function": "PopStarted"}]}}],
    "transitions": [
      {"from": "*", "to": "pop", "conditions": [{"param": "pop"}]},
      {"from": "pop", "to": "idle"}]})", "pop.controller.json");
}

// Follows one trigger through its whole life: set, taken by the any-state transition, used up, and
// not taken again while "pop" runs or after it has gone back to "idle".
TEST_F(AnimatorTest, TriggerMovesToTheNextStateOnceAndIsConsumed) {
  Animator* a = Animated("bubble", PopController());
  int starts = 0;
  a->AddEventHandler("PopStarted", [&](const AnimationEvent&) { ++starts; });
  StepFrames(2);
  a->SetTrigger("pop");
  EXPECT_TRUE(a->IsTriggerSet("pop"));
  // A single frame does three things: it takes the transition, clears the trigger and shows "pop"
  // at time 0, which fires the event there.
  StepFrames(1);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("pop"));
  EXPECT_FALSE(a->IsTriggerSet("pop"));
  EXPECT_EQ(starts, 1);

  StepFrames(10);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("pop"));
  // 10 frames are 10/60 s, a third of the 0.5 s clip. If the trigger were still set, the any-state
  // transition would lead from "pop" to "pop" again and hold the time near 0.
  EXPECT_NEAR(StateTime(*a), 10 / 30.0f, 1e-4f) << "not restarted: the trigger was used up";
  EXPECT_EQ(starts, 1);

  // 10 + 21 = 31 frames are about 0.517 s, one frame more than the 30 that make up the pass, so
  // the check does not hang on rounding at the boundary.
  StepFrames(21);  // past the end of the 0.5 s pass: back to idle by the exit time
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("idle"));
  EXPECT_EQ(starts, 1);
}

TEST_F(AnimatorTest, ResetTriggerCancelsAPendingTransition) {
  Animator* a = Animated("bubble", PopController());
  // Both calls come before a frame runs, so the transition never gets to see the trigger. Three
  // frames leave it time to fire wrongly.
  a->SetTrigger("pop");
  a->ResetTrigger("pop");
  StepFrames(3);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("idle"));
}

TEST_F(AnimatorTest, TransitionToSelfIsOptionalForAnyState) {
  auto c = PopController();
  Animator* a = Animated("bubble", c);
  // Starting at 0.5 makes a restart visible: the time falls to 0 if the transition is taken and
  // stays at 0.5 if it is not.
  a->Play("pop", 0, 0.5f);
  a->SetTrigger("pop");
  StepFrames(1);
  EXPECT_FLOAT_EQ(StateTime(*a), 0) << "a trigger restarts the state it leads to";

  // Entry 0 is the transition from "*", the first one listed in PopController. The test changes
  // the controller through the shared pointer it gave the animator, and expects the next frame to
  // follow the change without a new SetController.
  c->transitions[0].canTransitionToSelf = false;
  a->Play("pop", 0, 0.5f);
  a->SetTrigger("pop");
  StepFrames(1);
  // The first frame after Play shows the time played from, so the value is still exactly 0.5 and
  // not 0.5 plus a frame.
  EXPECT_FLOAT_EQ(StateTime(*a), 0.5f);
  EXPECT_TRUE(a->IsTriggerSet("pop")) << "an unused trigger stays set";
}

// One parameter, one condition on it and whether the transition is then taken. type, mode and
// threshold go into the controller's JSON as they stand, so they have to be spelt as the loader
// expects.
struct ConditionCase {
  // Becomes the last part of the test's name, so it has to be unique among the cases and free of
  // spaces and dashes.
  const char* name;
  const char* type;
  const char* mode;
  float threshold;
  // Called once, after the controller is in place and before the first frame.
  std::function<void(Animator&)> set;
  bool moves;
};

class ConditionTest : public AnimTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(ConditionTest, TransitionsWhenTheConditionHolds) {
  const ConditionCase& p = GetParam();
  // No defaultState is given, so the animator starts in "run", the first state listed. The
  // threshold is written by std::to_string with six decimals, for instance 0.500000, and for int
  // parameters too, where 3 becomes 3.000000. Bool cases carry a value of 0 that has no part in
  // the outcome.
  std::string json = std::string(R"({"parameters": [{"name": "p", "type": ")") + p.type + R"("}],
    "states": [{"name": "run", "clip": {"length": 1, "loop": true}}, {"name": "run_fast", "clip": {"length": 1}}],
    "transitions": [{"from": "run", "to": "run_fast",
                     "conditions": [{"param": "p", "mode": ")" + p.mode + R"(", "value": )" +
                     std::to_string(p.threshold) + "}]}]}";
  Animator* a = Animated("runner", Controller(json));
  p.set(*a);
  // The transition has a condition and no exitTime, so it does not wait for the pass to end and
  // one frame is enough to decide.
  StepFrames(1);
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).IsName("run_fast"), p.moves);
}

// The cases sit on both sides of a limit where they can: "greater" is strict, so 4 passes a
// threshold of 3 and 3 itself does not. "ifNot" and "notEqual" are each tried with a value that
// would give the opposite result under "if" and "equals".
INSTANTIATE_TEST_SUITE_P(
    Parameters, ConditionTest,
    ::testing::Values(
        ConditionCase{"BoolTrue", "bool", "if", 0, [](Animator& a) { a.SetBool("p", true); }, true},
        ConditionCase{"BoolFalse", "bool", "if", 0, [](Animator& a) { a.SetBool("p", false); }, false},
        ConditionCase{"IfNotFalse", "bool", "ifNot", 0, [](Animator& a) { a.SetBool("p", false); }, true},
        ConditionCase{"IntAbove", "int", "greater", 3, [](Animator& a) { a.SetInteger("p", 4); }, true},
        ConditionCase{"IntAtThreshold", "int", "greater", 3, [](Animator& a) { a.SetInteger("p", 3); }, false},
        ConditionCase{"IntEquals", "int", "equals", 2, [](Animator& a) { a.SetInteger("p", 2); }, true},
        ConditionCase{"IntNotEqual", "int", "notEqual", 2, [](Animator& a) { a.SetInteger("p", 2); }, false},
        ConditionCase{"FloatBelow", "float", "less", 0.5f, [](Animator& a) { a.SetFloat("p", 0.25f); }, true},
        ConditionCase{"FloatAbove", "float", "less", 0.5f, [](Animator& a) { a.SetFloat("p", 0.75f); }, false},
        // A value of the wrong type is refused (and logged), so the bool stays false.
        ConditionCase{"WrongType", "bool", "if", 0, [](Animator& a) { a.SetInteger("p", 1); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, ExitTimeHoldsATransitionBack) {
  // The exit time counts passes without wrapping, which is why 1.5 makes sense for a looping
  // state: half-way through its second pass.
  auto c = Controller(R"({"parameters": [{"name": "go", "type": "bool"}],
    "states": [{"name": "a", "clip": {"length": 1, "loop": true}}, {"name": "b", "clip": {"length": 1}}],
    "transitions": [{"from": "a", "to": "b", "conditions": [{"param": "go"}], "exitTime": 1.5}]})");
  Animator* a = Animated("o", c);
  // The condition holds from the start, so the exit time is the one thing that can keep "a"
  // playing.
  a->SetBool("go", true);
  StepFrames(1 + 60);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("a")) << "at 1.0 of 1.5";
  // 60 + 31 = 91 frames after the first give about 1.517, just past 1.5. The odd extra frame keeps
  // the test off the exact limit.
  StepFrames(31);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("b"));
}

TEST_F(AnimatorTest, RebindReturnsToTheDefaultStateAndValues) {
  auto c = Controller(R"({"defaultState": "idle",
    "parameters": [{"name": "isFast", "type": "bool"}, {"name": "n", "type": "int", "default": 7}],
    "states": [{"name": "idle", "clip": {"length": 1, "loop": true}},
      {"name": "touch", "clip": {"length": 1, "curves": [
        {"path": "ch", "property": "localPosition", "keys": [[0, 3, 4], [1, 6, 8]]},
        {"path": "ch", "property": "localScale", "keys": [[0, 2, 2], [1, 3, 3]]}]}}]})");
  GameObject* root = GameObject::Create("card");
  GameObject* ch = GameObject::Create("ch", root->transform());
  // These are the values Rebind has to bring back, so they are set before the animator has a
  // controller and can write to the child. The unusual z of -2 shows later whether a two-number
  // position key leaves z alone.
  ch->transform()->SetLocalPosition({1, 1, -2});
  auto* a = root->AddComponent<Animator>();
  a->SetController(c);

  a->Play("touch", 0, 0.5f);
  a->SetBool("isFast", true);
  a->SetInteger("n", 1);
  StepFrames(5);
  // Makes sure the state really moved the child. Without it the checks after Rebind could pass on
  // an object that was never touched.
  ASSERT_NE(ch->transform()->localPosition().x, 1);

  a->Rebind();
  EXPECT_EQ(ch->transform()->localPosition(), Vector3(1, 1, -2)) << "at once, before any frame";
  EXPECT_EQ(ch->transform()->localScale(), Vector3(1, 1, 1));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("idle"));
  EXPECT_FLOAT_EQ(StateTime(*a), 0);
  EXPECT_FALSE(a->GetBool("isFast"));
  // 7 is the default the parameter declares. A plain reset to zero would fail here.
  EXPECT_EQ(a->GetInteger("n"), 7);

  // Rebind then Play, as the card reactions do: the state starts from the noted values.
  a->Play("touch");
  StepFrames(1);
  EXPECT_EQ(ch->transform()->localPosition(), Vector3(3, 4, -2)) << "z is not animated and stays";
}

// Two states that animate different properties. When one takes over, what the other wrote must not
// linger: it goes back to the value the object had before the animator first wrote to it.
TEST_F(AnimatorTest, AStateLeavesWhatItDoesNotAnimateAtTheNotedValues) {
  auto c = Controller(R"({"defaultState": "idle", "states": [
      {"name": "idle", "clip": {"length": 1, "loop": true, "curves": [
        {"path": "", "property": "localPosition.y", "keys": [[0, 0.5], [1, 0.5]]}]}},
      {"name": "grow", "clip": {"length": 1, "curves": [
        {"path": "", "property": "localScale", "keys": [[0, 2, 2], [1, 2, 2]]},
        {"path": "", "property": "localPosition.x", "keys": [[0, 4], [1, 4]]}]}}]})");
  GameObject* o = GameObject::Create("o");
  o->transform()->SetLocalPosition({1, 2, 3});
  auto* a = o->AddComponent<Animator>();
  a->SetController(c);
  StepFrames(1);
  EXPECT_EQ(o->transform()->localPosition(), Vector3(1, 0.5f, 3));
  a->Play("grow");
  // No frame has run since Play. The switch itself puts y back from 0.5 to 2, while the 4 that
  // "grow" gives x waits for the next frame.
  EXPECT_EQ(o->transform()->localPosition(), Vector3(1, 2, 3)) << "y: grow leaves it alone";
  StepFrames(1);
  EXPECT_EQ(o->transform()->localPosition(), Vector3(4, 2, 3));
  EXPECT_EQ(o->transform()->localScale(), Vector3(2, 2, 1));
  a->Play("idle");
  StepFrames(1);
  // The same in the other direction: x and the scale, which "idle" does not animate, return to 1,
  // and y is written by the curve of "idle" again.
  EXPECT_EQ(o->transform()->localPosition(), Vector3(1, 0.5f, 3));
  EXPECT_EQ(o->transform()->localScale(), Vector3(1, 1, 1));
}

TEST_F(AnimatorTest, ReenabledAnimatorStartsOverUnlessPlayedMeanwhile) {
  Animator* a = Animated("hero", MoveController(true));
  a->Play("move", 0, 0.5f);
  // Two frames move x off 0, so that the check for restored values below has something to restore.
  StepFrames(2);
  a->gameObject()->SetActive(false);
  StepFrames(3);
  a->gameObject()->SetActive(true);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("idle"));
  EXPECT_FLOAT_EQ(a->transform()->localPosition().x, 0) << "values back to the noted ones";

  a->Play("move", 0, 0.5f);
  a->gameObject()->SetActive(false);
  // Played while the object is inactive. This call has to survive the activation, which would
  // otherwise go to the default state. Its 0.25 differs from the 0.5 played before, so the check
  // can tell which call won.
  a->Play("move", 0, 0.25f);
  a->gameObject()->SetActive(true);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("move"));
  EXPECT_FLOAT_EQ(StateTime(*a), 0.25f);
}

// ---- events ---------------------------------------------------------------

struct EventCountCase {
  const char* name;
  bool loop;
  float speed;  // clip seconds per frame = speed * 0.25
  int frames;
  std::vector<int> expected;  // firings of events at 0, 0.1 and 0.9 s of a 1 s clip
};

class EventPassTest : public AnimTest, public ::testing::WithParamInterface<EventCountCase> {};

TEST_P(EventPassTest, FireOncePerPassCrossed) {
  const EventCountCase& p = GetParam();
  // A quarter has an exact binary form, so sums of steps land exactly on 1.0 and 2.0. With 1/60 s
  // a frame could fall a hair short of a pass boundary and change the counts.
  engine().time().virtualStep = 0.25;
  std::string json = R"({"states": [{"name": "s", "clip": {"length": 1, "loop": LOOP, "events": [
      {"time": 0, "function": "E", "int": 0}, {"time": 0.1, "function": "E", "int": 1},
      {"time": 0.9, "function": "E", "int": 2}]}}]})";
  json.replace(json.find("LOOP"), 4, p.loop ? "true" : "false");
  Animator* a = Animated("o", Controller(json));
  a->speed = p.speed;
  std::vector<int> fired(3, 0);
  // The event's int doubles as the index into the counts, so the JSON must keep its ints at 0, 1
  // and 2.
  a->AddEventHandler("E", [&](const AnimationEvent& e) { ++fired[e.intParameter]; });
  // The first frame shows time 0, so n frames cover n - 1 steps: 9 frames at speed 1 reach 8 *
  // 0.25 = 2.0 s.
  StepFrames(p.frames);
  EXPECT_EQ(fired, p.expected);
}

// The event at 0 counts one more than the others when looping, because the last frame lands
// exactly on the start of a new pass: at 5.0 s five passes are done and a sixth begins, giving 6,
// 5 and 5. Without looping, the time past the end fires nothing again.
INSTANTIATE_TEST_SUITE_P(
    BigSteps, EventPassTest,
    ::testing::Values(
        // Frames show 0, 0.25, ... 2.0: two passes done, the third begun at 2.0.
        EventCountCase{"Quarter", true, 1, 9, {3, 2, 2}},
        // Frames jump 1.25 s: 0, 1.25, 2.5, 3.75, 5.0 cross every event of every pass once.
        EventCountCase{"MoreThanAPassPerFrame", true, 5, 5, {6, 5, 5}},
        EventCountCase{"NoLoop", false, 5, 5, {1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, PlayingFromAnEventsTimeFiresIt) {
  auto c = Controller(R"({"states": [{"name": "s", "clip": {"length": 1, "events": [
      {"time": 0, "function": "Start"}, {"time": 0.5, "function": "Half"}]}}]})");
  Animator* a = Animated("o", c);
  std::vector<std::string> fired;
  a->AddEventHandler("Start", [&](const AnimationEvent&) { fired.push_back("Start"); });
  a->AddEventHandler("Half", [&](const AnimationEvent&) { fired.push_back("Half"); });
  StepFrames(1);
  // Jumps ahead to 0.5. "Half" lies exactly on the new start and has to fire, while the skipped
  // stretch and "Start" must not. The second frame below would show a double firing of "Half".
  a->Play("s", 0, 0.5f);
  StepFrames(2);
  EXPECT_EQ(fired, (std::vector<std::string>{"Start", "Half"}));
}

// Registers its operations in the constructor, one that takes the event and one that takes
// nothing, so they are in place before an animator can send anything. The names must match the
// clip's "function" text, odd spelling included.
class SoundReceiver : public Component, public AnimationEventTarget {
 public:
  SoundReceiver() {
    RegisterEvent("PlayTapSoundEvent", [this](const AnimationEvent& e) { sounds.emplace_back(e.stringParameter); });
    RegisterEvent("PlayRendomPopSound", [this] { ++randomPops; });
  }
  std::vector<std::string> sounds;
  int randomPops = 0;
};

TEST_F(AnimatorTest, AnEventReachesARegisteredOperationByName) {
  auto c = Controller(R"({"states": [{"name": "touch", "clip": {"length": 1, "events": [
      {"time": 0.2, "function": "PlayTapSoundEvent", "string": "pop"},
      {"time": 0.4, "function": "PlayRendomPopSound"},
      {"time": 0.6, "function": "NobodyListens"}]}}]})");
  GameObject* o = GameObject::Create("bubble");
  auto* receiver = o->AddComponent<SoundReceiver>();
  GameObject* other = GameObject::Create("other");
  auto* bystander = other->AddComponent<SoundReceiver>();
  o->AddComponent<Animator>()->SetController(c);

  // 1.5 s runs past the end of a 1 s clip that does not loop, so the three events are each crossed
  // once.
  AdvanceSeconds(1.5);
  EXPECT_EQ(receiver->sounds, std::vector<std::string>{"pop"});
  EXPECT_EQ(receiver->randomPops, 1);
  EXPECT_TRUE(bystander->sounds.empty()) << "only the animator's own object receives its events";
  EXPECT_EQ(log().Count("event 'NobodyListens' has no receiver"), 1);
}

// Handlers that change the animator while it is in the middle of sending events: one switches the
// state, the other destroys the object the animator belongs to.
TEST_F(AnimatorTest, AnEventMayPlayAnotherStateOrDestroyTheObject) {
  auto c = Controller(R"({"states": [
      {"name": "a", "clip": {"length": 1, "events": [{"time": 0.1, "function": "Next"},
                                                     {"time": 0.2, "function": "Never"}]}},
      {"name": "b", "clip": {"length": 1, "events": [{"time": 0, "function": "BStart"}]}}]})");
  Animator* a = Animated("o", c);
  int never = 0, bStarts = 0;
  a->AddEventHandler("Next", [&](const AnimationEvent& e) { e.animator->Play("b"); });
  a->AddEventHandler("Never", [&](const AnimationEvent&) { ++never; });
  a->AddEventHandler("BStart", [&](const AnimationEvent& e) {
    ++bStarts;
    // The animator that is calling this handler goes away here, so the sending code must not touch
    // it once the handler returns. The test itself does not use the pointer a after the frames
    // either.
    DestroyImmediate(e.animator->gameObject());
  });
  // The first frame shows time 0 and the second reaches 0.25, past 0.1 and 0.2 together. "Next"
  // has switched to "b" by the time "Never" would be due.
  engine().time().virtualStep = 0.25;  // one frame crosses both events of "a"
  StepFrames(3);
  EXPECT_EQ(never, 0) << "the rest of a state's events do not fire once another state plays";
  EXPECT_EQ(bStarts, 1);
  EXPECT_EQ(GameObject::Find("o"), nullptr);
}

// ---- key kinds -------------------------------------------------------------

std::shared_ptr<Sprite> Picture(const char* name) {
  // The pixels do not matter. The test compares sprites by pointer, so each call has to make an
  // object of its own.
  auto s = std::make_shared<Sprite>(Image(2, 2));
  s->SetName(name);
  return s;
}

TEST_F(AnimatorTest, SpriteKeysStepBetweenPictures) {
  auto still = Picture("still"), a1 = Picture("a1"), a2 = Picture("a2");
  auto clip = std::make_shared<AnimationClip>();
  clip->length = 1;
  clip->loop = true;
  AnimationCurve& curve = clip->AddCurve("ch", AnimProperty::Sprite, 0, 1);
  // A sprite key holds no picture but an index into this list: value 0 picks a1 and value 1 picks
  // a2.
  curve.sprites = {a1, a2};
  curve.keys.resize(2);
  curve.keys[0].time = 0;
  curve.keys[0].value[0] = 0;
  curve.keys[1].time = 0.5f;
  curve.keys[1].value[0] = 1;
  // Called after the length, the pictures and the keys are filled in, and before a controller gets
  // the clip.
  clip->Finish();
  auto c = std::make_shared<AnimatorController>();
  // A state without a clip. It is the first one added, and it leaves the picture alone.
  c->AddState("idle", nullptr);
  c->AddState("blink", clip);

  GameObject* root = GameObject::Create("bubble");
  auto* sr = GameObject::Create("ch", root->transform())->AddComponent<SpriteRenderer>();
  // Set before the controller, so that this is the picture Rebind returns to at the end.
  sr->sprite = still;
  auto* a = root->AddComponent<Animator>();
  a->SetController(c);
  a->Play("blink");
  StepFrames(1);
  EXPECT_EQ(sr->sprite, a1);
  StepFrames(29);  // 0.483 s
  EXPECT_EQ(sr->sprite, a1);
  StepFrames(1);  // 0.5 s
  EXPECT_EQ(sr->sprite, a2);
  // 30 more frames bring the time from 0.5 to 1.0, which a looping clip shows as 0, so the first
  // picture is back.
  StepFrames(30);  // the second pass starts over
  EXPECT_EQ(sr->sprite, a1);
  a->Rebind();
  EXPECT_EQ(sr->sprite, still);
}

TEST_F(AnimatorTest, SpriteKeysReadFromAFileUseThePictureResources) {
  RegisterRenderComponents();
  std::filesystem::create_directories(assets / "pics");
  // The picture has to be on disk before the clip is loaded, as the clip looks its sprites up by
  // resource path while it is read.
  ASSERT_TRUE(EncodePng(Image(4, 4, Rgba8{255, 0, 0, 255}), (assets / "pics" / "open.png").string()));
  Write("anim/blink.anim.json", R"({"length": 1, "curves": [
      {"path": "", "property": "sprite", "keys": [[0, "pics/open"], [0.5, "pics/missing"]]}]})");
  auto clip = Resources::Load<AnimationClip>("anim/blink");
  ASSERT_NE(clip, nullptr);
  ASSERT_EQ(clip->curves.size(), 1u);
  const AnimationCurve& curve = clip->curves[0];
  // The file names no interpolation: a sprite curve steps by itself, because an index half-way
  // between two pictures means nothing.
  EXPECT_EQ(curve.interpolation, Interpolation::Step);
  ASSERT_EQ(curve.sprites.size(), 2u);
  // Compared by pointer: the clip shares the sprite that Resources hands to everyone else and does
  // not load a copy.
  EXPECT_EQ(curve.sprites[0], Resources::Load<Sprite>("pics/open"));
  // The picture that was not found still takes its slot, as null, so the indexes in the keys stay
  // right.
  EXPECT_EQ(curve.sprites[1], nullptr);
  EXPECT_TRUE(log().Contains("sprite 'pics/missing' was not found"));
}

// A colour target that is not a SpriteRenderer: how a UI image joins in.
class Tint : public Component, public IAnimatableColor {
 public:
  Color GetAnimatedColor() const override { return color; }
  void SetAnimatedColor(Color c) override { color = c; }
  Color color = Color::white();
};

TEST_F(AnimatorTest, ColorAndActiveKeysReachTheirTargets) {
  auto c = Controller(R"({"states": [{"name": "fade", "clip": {"length": 1, "curves": [
      {"path": "body", "property": "color.a", "keys": [[0, 1], [1, 0]]},
      {"path": "badge", "property": "color", "keys": [[0, "#FF0000"], [1, "#0000FF"]]},
      {"path": "glow", "property": "active", "keys": [[0, 1], [0.5, 0]]}]}}]})");
  GameObject* root = GameObject::Create("ch");
  auto* body = GameObject::Create("body", root->transform())->AddComponent<SpriteRenderer>();
  // Grey instead of the usual white, so that a curve on alpha that also wrote the other channels
  // would show.
  body->color = Color(0.5f, 0.5f, 0.5f, 1);
  auto* badge = GameObject::Create("badge", root->transform())->AddComponent<Tint>();
  GameObject* glow = GameObject::Create("glow", root->transform());
  auto* a = root->AddComponent<Animator>();
  a->SetController(c);
  // Half a second is the middle of both colour curves: alpha is 0.5, and red to blue gives 0.5 of
  // each. For "glow" it is the very time of the second key, where the active flag steps to 0.
  StepFrames(1 + 30);
  EXPECT_NEAR(body->color.a, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(body->color.r, 0.5f) << "only alpha is animated";
  EXPECT_NEAR(badge->color.r, 0.5f, 1e-4f);
  EXPECT_NEAR(badge->color.b, 0.5f, 1e-4f);
  EXPECT_FALSE(glow->activeSelf());
  a->Rebind();
  // "glow" is inactive at this point, and Rebind still has to reach it to switch it back on.
  EXPECT_TRUE(glow->activeSelf());
  EXPECT_EQ(body->color, Color(0.5f, 0.5f, 0.5f, 1));
}

TEST_F(AnimatorTest, CurvesOnMissingObjectsAreReportedAndSkipped) {
  // The two curves without a target come first on purpose: giving up at the first failure would
  // leave the scale at 1.
  auto c = Controller(R"({"states": [{"name": "s", "clip": {"length": 1, "curves": [
      {"path": "gone", "property": "localPosition", "keys": [[0, 1, 1], [1, 2, 2]]},
      {"path": "", "property": "color", "keys": [[0, "#000000"], [1, "#FFFFFF"]]},
      {"path": "", "property": "localScale", "keys": [[0, 3, 3], [1, 3, 3]]}]}}]})");
  Animator* a = Animated("o", c);
  StepFrames(2);
  EXPECT_EQ(a->transform()->localScale(), Vector3(3, 3, 1)) << "the other curves still play";
  EXPECT_TRUE(log().Contains("animates 'gone', which is not below it"));
  EXPECT_TRUE(log().Contains("has no component with a colour"));
}

TEST_F(AnimatorTest, AnimatedChildDestroyedMidStateIsLeftAlone) {
  auto c = Controller(R"({"states": [{"name": "s", "clip": {"length": 1, "loop": true, "curves": [
      {"path": "ch", "property": "localPosition", "keys": [[0, 0, 0], [1, 1, 1]]}]}}]})");
  GameObject* root = GameObject::Create("o");
  GameObject* ch = GameObject::Create("ch", root->transform());
  root->AddComponent<Animator>()->SetController(c);
  StepFrames(2);
  // The animator still has a curve bound to this child. The frames that follow have no check of
  // their own; they have to run without touching the destroyed object.
  Destroy(ch);
  StepFrames(3);
  auto* animator = root->GetComponent<Animator>();
  // Emptied so that the message looked for below can only come from the Rebind that follows.
  log().Clear();
  animator->Rebind();  // binds again and finds no "ch" now
  StepFrames(2);
  EXPECT_TRUE(log().Contains("animates 'ch', which is not below it"));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("s"));
}

}  // namespace
}  // namespace engine::testing
