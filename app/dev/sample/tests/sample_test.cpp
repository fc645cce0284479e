/*
 * Plays a full round of the sample activity through simulated screen taps and checks the counters,
 * the sounds, the ending view and the start of the next round. SetUp opens the activity and steps
 * frames so that the first round is running before the test body starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/dev/sample/sample_framework.h"
#include "engine/render/scene/camera.h"
#include "tests/app/dev/activity_fixture.h"

namespace Quorbel::Dev::testing {
namespace {

class SampleTest : public ActivityTest {
 protected:
  void SetUp() override {
    SetUpEngine("sample");
    engine::GameObject* activity = OpenActivity("sample");
    ASSERT_NE(activity, nullptr);
    framework = activity->GetComponent<SampleFramework>();
    ASSERT_NE(framework, nullptr);
    StepFrames(2);
  }

  void TapStar() {
    engine::GameObject* star = engine::GameObject::Find("star");
    ASSERT_NE(star, nullptr);
    const engine::Vector3 at = engine::Camera::main()->WorldToScreenPoint(star->transform()->position());
    // The tap's y is measured from the opposite edge to the camera's, hence the flip: on a
    // 768-high screen, 200 becomes 568.
    harness.Tap(at.x, static_cast<float>(engine::Screen::height()) - at.y);
    StepFrames(2);
  }

  SampleFramework* framework = nullptr;
};

TEST_F(SampleTest, EachTapSoundsAndTheThirdEndsTheRoundAndTheNextBegins) {
  ASSERT_EQ(framework->rounds, 1);
  TapStar();
  EXPECT_EQ(framework->taps, 1);
  EXPECT_EQ(PlayingClips(), std::vector<std::string>{"tap"});
  TapStar();
  TapStar();
  EXPECT_EQ(framework->taps, 3);
  EXPECT_EQ(std::ranges::count(PlayingClips(), "starfish"), 1) << "the third tap says the name";
  TapStar();  // the round is over: no fourth tap is counted
  EXPECT_EQ(framework->taps, 3);
  EXPECT_TRUE(RunUntil([this] { return framework->endingObj.get() != nullptr; }, 3)) << "the common ending shows";
  // The wait has to span the rest of the ending, since the next round starts only after the view
  // is removed.
  EXPECT_TRUE(RunUntil([this] { return framework->rounds == 2; }, 8));
  // CorGameLogic clears `taps` before it raises `rounds`, so seeing round 2 guarantees the reset.
  EXPECT_EQ(framework->taps, 0);
}

}  // namespace
}  // namespace Quorbel::Dev::testing
