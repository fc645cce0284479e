#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/input/script_player.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {

class ScriptPlayerTest : public testing::EngineTest {
 protected:
  ScriptPlayer* Play(const std::string& text) {
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_TRUE(ScriptPlayer::Parse(text, commands, error)) << error;
    auto player = std::make_unique<ScriptPlayer>(std::move(commands));
    player->SetQuitAtEnd(true);
    // Before the input phase, as the app installs it.
    ScriptPlayer* raw = player.get();
    owned = std::move(player);
    engine().RemoveSystem(raw);
    return raw;
  }
  void Run(ScriptPlayer* p, int maxFrames = 2000) {
    for (int i = 0; i < maxFrames && !Application::IsQuitting(); ++i) {
      p->Input();
      StepFrames(1);
    }
  }
  std::unique_ptr<ScriptPlayer> owned;
};

TEST(ScriptParse, RejectsWhatItCannotRun) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"jump 3", "line 1: unknown command 'jump'"},
      {"# fine\n\nwait x", "line 3: not a number of seconds: x"},
      {"tap 10", "line 1: 'tap' takes 2 argument(s)"},
      {"down a 1 2", "line 1: down needs FINGER X Y"},
      {"expect 2", "line 1: 'expect' takes 2 or more argument(s)"},
      // stof reads these, and a wait or an expect for them never ends.
      {"wait inf", "line 1: not a number of seconds: inf"},
      {"expect nan never-appears", "line 1: not a number of seconds: nan"},
      {"wait 1e39", "line 1: not a number of seconds: 1e39"},
      {"tap nan 3", "line 1: tap needs X Y pixels"},
      {"dragobj ball 1 2 -inf", "line 1: dragobj needs NAME DX DY SECONDS"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptCommand> out;
    std::string error;
    EXPECT_FALSE(ScriptPlayer::Parse(c.text, out, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  std::vector<ScriptCommand> out;
  std::string error;
  ASSERT_TRUE(ScriptPlayer::Parse("expect 1.5 scene loaded: Main Scene\r\nlog hello  world", out, error));
  EXPECT_EQ(out[0].rest, "scene loaded: Main Scene");
  EXPECT_EQ(out[1].rest, "hello  world");
}

TEST_F(ScriptPlayerTest, AnExpectedLineThatNeverComesFailsTheRunNamingIt) {
  ScriptPlayer* p = Play("wait 0.5\nexpect 1 the bread fell\nlog unreachable");
  Run(p);
  EXPECT_TRUE(p->failed());
  EXPECT_EQ(p->failure(), "script: line 2: expected a log line containing 'the bread fell' within 1 s; none came");
  EXPECT_EQ(Application::ExitCode(), 2);
  EXPECT_FALSE(log().Contains("unreachable"));
}

TEST_F(ScriptPlayerTest, AnExpectSeesLinesFromThePreviousCommandOnward) {
  ScriptPlayer* p = Play("log early marker\nwait 0.1\nlog the bread fell\nexpect 1 the bread fell\nexpect 1 early marker");
  Run(p);
  EXPECT_TRUE(p->failed()) << "the early line was logged two commands before";
  EXPECT_NE(p->failure().find("line 5"), std::string::npos);
}

TEST_F(ScriptPlayerTest, TapAndTapobjPressAndRelease) {
  GameObject::Create("button");
  ScriptPlayer::AddLocator([](GameObject& o) -> std::optional<Vector2> {
    if (o.name() == "button") return Vector2{200, 100};
    return std::nullopt;
  });
  ScriptPlayer* p = Play("tapobj button\ntapobj missing");
  std::vector<TouchPhase> phases;
  for (int i = 0; i < 400 && !Application::IsQuitting(); ++i) {
    p->Input();
    StepFrames(1);
    if (Input::touchCount() > 0) phases.push_back(Input::GetTouch(0).phase);
  }
  ScriptPlayer::ClearLocators();
  EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
  EXPECT_TRUE(p->failed());
  EXPECT_EQ(p->failure(), "script: line 2: no active scene object named 'missing'");
}

}  // namespace
}  // namespace engine
