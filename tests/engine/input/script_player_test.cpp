/*
 * Tests the scripts that drive the engine in place of a person: parsing them, playing them frame
 * by frame, and recording a session as a script that plays back to the same recording.
 * ScriptPlayer::Parse fills a list of commands or an error that names the line. The player's Input
 * is then called once per frame by the test's own loop. These loops end when the application is
 * quitting or after a fixed number of frames, so a stuck script cannot hang the run.
 */
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/handover.h"
#include "engine/input/input.h"
#include "engine/input/script_player.h"
#include "engine/input/session_recorder.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {

class ScriptPlayerTest : public testing::EngineTest {
 protected:
  // Parses the text and returns a player for it. The fixture owns the player, so the pointer is
  // good only until the next call of Play or the end of the test.
  ScriptPlayer* Play(const std::string& text) {
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_TRUE(ScriptPlayer::Parse(text, commands, error)) << error;
    auto player = std::make_unique<ScriptPlayer>(std::move(commands));
    // The loops watch Application::IsQuitting, so a finished script has to quit the application.
    player->SetQuitAtEnd(true);
    // Before the input phase, as the app installs it.
    ScriptPlayer* raw = player.get();
    owned = std::move(player);
    // The loops call Input themselves, so the player must not also run as one of the engine's
    // systems.
    engine().RemoveSystem(raw);
    return raw;
  }
  // Input comes before the step, so that events the player queues are seen in that same frame.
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
      {"tap 1 2\nseed 4", "line 2: 'seed' belongs at the top of the script, before the first command"},
      {"seed -4", "line 1: not a whole-number seed: -4"},
      {"size 1280", "line 1: size needs WIDTHxHEIGHT, e.g. 1560x720"},
      {"at x down 0 1 2", "line 1: 'at' needs a frame number, not x"},
      {"at 5 jump 0 1 2", "line 1: 'at F' takes down, move, up, cancel, back, ready or screenshot, not jump"},
      {"at 5 down 0 1", "line 1: 'at F down' needs FINGER X Y"},
      {"at 5 back sideways", "line 1: 'at F back' needs down or up"},
      {"at 5 ready web now", "line 1: 'at F ready' needs one word after it"},
      {"at 5 down 0 1 2\nat 3 up 0 1 2", "line 2: frame 3 comes before the previous line's 5"},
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
  // The text after the seconds is kept whole, including the double space in the second line, while
  // the carriage return before the line break is dropped.
  ASSERT_TRUE(ScriptPlayer::Parse("expect 1.5 scene loaded: Main Scene\r\nlog hello  world", out, error));
  EXPECT_EQ(out[0].rest, "scene loaded: Main Scene");
  EXPECT_EQ(out[1].rest, "hello  world");
}

TEST(ScriptParse, TheRunSettingsAtTheTopAreReadAndNotPlayed) {
  std::vector<ScriptCommand> out;
  std::string error;
  ScriptSettings settings;
  ASSERT_TRUE(ScriptPlayer::Parse("# a session\nseed 18446744073709551615\nsize 1280x800\nscene MainScene\ntap 1 2",
                                  out, error, &settings))
      << error;
  // This is 2^64 - 1, the largest 64-bit value, so the seed cannot be read through a signed type
  // or a double.
  EXPECT_EQ(settings.seed, 18446744073709551615ull);
  EXPECT_EQ(settings.width, 1280);
  EXPECT_EQ(settings.height, 800);
  EXPECT_EQ(settings.scene, "MainScene");
  // The comment and the three settings leave no command behind; only the tap is played.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name, "tap");
}

// A recorded session replays into the very same recording: every event at
// its frame, several in one frame, the mouse apart from fingers, the back key,
// and the frames after the last event.
TEST_F(ScriptPlayerTest, ARecordingReplaysIntoTheSameRecording) {
  auto record = [&](const std::string& script) {
    // The first recording ends with the application quitting, which would stop the second loop
    // before its first frame. Input is reset so that no touch carries over.
    Application::Reset();
    Input::Reset();
    ScriptPlayer* p = Play(script);
    SessionRecorder recorder((harness.dataDir() / "session.rec").string());
    recorder.SetHeader({42, 1280, 800, "MainScene"});
    for (int i = 0; i < 2000 && !Application::IsQuitting(); ++i) {
      p->Input();
      // The recorder runs between the player and the step: after this frame's events are queued
      // and before the frame uses them up.
      recorder.Input();
      StepFrames(1);
    }
    return recorder.Text();
  };
  // The tap takes frames 0 and 1 and the pause frames 2 to 4, so finger 1 goes down at 5. The "at"
  // lines name frames counted from the start of the run. "up 1" gives no position and is recorded
  // at the finger's last one, 35 45.
  const std::string first =
      record("tap 10 20\nframes 3\ndown 1 30 40\nmove 1 35 45\nup 1\nback\n"
             "at 20 down mouse 5 6\nat 20 down 0 7 8\nat 22 move mouse 9 9\nat 22 up mouse 9 9\nat 22 up 0 7 8\nframes 5");
  EXPECT_EQ(first,
            "# Recorded by tidelet-play: replay with --script (headless: --headless --script FILE)\n"
            "seed 42\nsize 1280x800\nscene MainScene\n"
            "at 0 down 0 10 20\nat 1 up 0 10 20\n"
            "at 5 down 1 30 40\nat 6 move 1 35 45\nat 7 up 1 35 45\n"
            "at 8 back down\nat 9 back up\n"
            "at 20 down mouse 5 6\nat 20 down 0 7 8\nat 22 move mouse 9 9\nat 22 up mouse 9 9\nat 22 up 0 7 8\n"
            "frames 5\n");
  // The second run plays only "at" lines and the closing "frames 5", yet must give the same text,
  // character for character.
  EXPECT_EQ(record(first), first);
}

// What a recording notes besides input: the frames work of other threads was
// taken up in, and the screenshots taken. Its replay takes the same pieces up
// in those frames and takes the screenshots again.
TEST_F(ScriptPlayerTest, ARecordingsHandoversAndScreenshotsReplay) {
  SessionRecorder recorder((harness.dataDir() / "session.rec").string());
  recorder.SetHeader({7, 1560, 720, "MainScene"});
  // The notes carry their frame number as an argument, so a recording can be made here without
  // running any frames.
  recorder.NoteReady("web", 4);
  recorder.NoteScreenshot("menu.png", 6);
  recorder.NoteScreenshot("with space.png", 6);  // would not read back: left out
  recorder.NoteReady("video", 6);
  const std::string text = recorder.Text();
  // Both notes of frame 6 stay in the order they were made. The last line is "frames 0", as no
  // frames followed the last event.
  EXPECT_NE(text.find("at 4 ready web\nat 6 screenshot menu.png\nat 6 ready video\nframes 0\n"), std::string::npos) << text;

  ScriptPlayer* p = Play(text);
  std::vector<std::string> shots;
  p->SetScreenshot([&](const std::string& path) {
    // Joins the path with the current frame, so the check below covers both what was taken and
    // when.
    shots.push_back(path + "@" + std::to_string(Handover::Frame()));
    return true;
  });
  Handover::Ticket web = Handover::Begin("web");
  std::vector<long long> takenIn;
  for (int i = 0; i < 20 && !Application::IsQuitting(); ++i) {
    StepFrames(1);
    // The callback agrees at the first try, so only the script's "at 4 ready web" can hold the
    // piece back until frame 4. Once it is taken, Take is not called again.
    if (takenIn.empty() && Handover::Take(web, [] { return true; })) takenIn.push_back(Handover::Frame());
    p->Input();
  }
  EXPECT_EQ(takenIn, std::vector<long long>{4});
  EXPECT_EQ(shots, std::vector<std::string>{"menu.png@6"});
}

TEST_F(ScriptPlayerTest, AnExpectedLineThatNeverComesFailsTheRunNamingIt) {
  ScriptPlayer* p = Play("wait 0.5\nexpect 1 the bread fell\nlog unreachable");
  Run(p);
  EXPECT_TRUE(p->failed());
  // The failure names the line of the expect in the script, its text and its time limit.
  EXPECT_EQ(p->failure(), "script: line 2: expected a log line containing 'the bread fell' within 1 s; none came");
  // A failed script ends the run with exit code 2, so a caller can tell it from a normal end.
  EXPECT_EQ(Application::ExitCode(), 2);
  // The commands after a failed expect must not be played.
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
  // A locator gives the screen position for an object it knows and nullopt for any other. The
  // tapobj command presses at that position.
  ScriptPlayer::AddLocator([](GameObject& o) -> std::optional<Vector2> {
    if (o.name() == "button") return Vector2{200, 100};
    return std::nullopt;
  });
  ScriptPlayer* p = Play("tapobj button\ntapobj missing");
  std::vector<TouchPhase> phases;
  for (int i = 0; i < 400 && !Application::IsQuitting(); ++i) {
    p->Input();
    StepFrames(1);
    // Frames without a touch are skipped, so the list holds only the phases of the press itself.
    if (Input::touchCount() > 0) phases.push_back(Input::GetTouch(0).phase);
  }
  // Locators are registered for the whole process, so they are removed before the checks.
  ScriptPlayer::ClearLocators();
  // There is no Stationary between the two, so the press lasts from one frame to the next. The
  // missing object adds no touch at all.
  EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
  EXPECT_TRUE(p->failed());
  EXPECT_EQ(p->failure(), "script: line 2: no active scene object named 'missing'");
}

}  // namespace
}  // namespace engine
