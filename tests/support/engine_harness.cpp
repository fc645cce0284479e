/*
 * Sets up an engine for one test and turns simple calls into queued input and stepped frames.
 * Class-wide state is reset before the application's settings are made and the engine is created,
 * since a later reset would undo them. Each queued input event is followed by one frame, so a test
 * can check the effect as soon as the call returns.
 */
#include "tests/support/engine_harness.h"


#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"

#ifdef TIDELET_HAVE_INPUT
#include "engine/input/input.h"
#endif

namespace engine::testing {

EngineHarness::EngineHarness(EngineOptions options) {
  // The process id keeps parallel test runs apart, and the random bits separate harnesses within
  // one process.
  dataDir_ = std::filesystem::temp_directory_path() /
             ("tidelet-test-" + std::to_string(::getpid()) + "-" + std::to_string(Random::UniqueBits()));
  std::filesystem::create_directories(dataDir_);
  Log::SetConsole(false);
  Log::SetLevel(LogLevel::Debug);
  log_ = std::make_unique<LogCapture>();
  // Every class-wide state of the engine and the app (the application, the
  // scenes, the screen, input, chance, the platform, the components' statics).
  ClassState::ResetAll();
  Application::SetHeadless(true);
  Application::SetPersistentDataPath(dataDir_.string());
  engine_ = std::make_unique<Engine>(options);
#ifdef TIDELET_HAVE_INPUT
  Input::Install(*engine_);
#endif
}

EngineHarness::~EngineHarness() {
  // The engine goes before the class-wide state it may still use, and the log capture outlives
  // both.
  engine_.reset();
  ClassState::ResetAll();
  log_.reset();
  // With an error code, a folder that cannot be removed does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dataDir_, ec);
}

void EngineHarness::StepFrames(int n) {
  for (int i = 0; i < n; ++i) engine_->StepFrame();
}

void EngineHarness::AdvanceSeconds(double seconds) { engine_->AdvanceSeconds(seconds); }

#ifdef TIDELET_HAVE_INPUT
void EngineHarness::Press(float x, float y, int finger) {
  Input::QueuePointer(PointerPhase::Down, finger, {x, y}, false);
  StepFrames(1);
}
void EngineHarness::MoveTo(float x, float y, int finger) {
  Input::QueuePointer(PointerPhase::Move, finger, {x, y}, false);
  StepFrames(1);
}
void EngineHarness::Release(int finger) {
  // Lifts the finger where it last was, as the caller gives no position.
  Input::QueuePointer(PointerPhase::Up, finger, Input::LastPointerPosition(finger), false);
  StepFrames(1);
}
void EngineHarness::Drag(float x0, float y0, float x1, float y1, double seconds, int finger) {
  Press(x0, y0, finger);
  // Counts 60 moves per second and at least one, which also keeps the division valid: 0.5 s gives
  // 30 moves, 0 s gives one. The last has t = 1 and so reaches the end point.
  int steps = std::max(1, static_cast<int>(seconds * 60));
  for (int i = 1; i <= steps; ++i) {
    float t = static_cast<float>(i) / steps;
    MoveTo(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, finger);
  }
  Release(finger);
}
void EngineHarness::Tap(float x, float y, int finger) {
  Press(x, y, finger);
  Release(finger);
}
// Down and up go into separate frames, so the key is held for one.
void EngineHarness::PressBack() {
  Input::QueueBack(true);
  StepFrames(1);
  Input::QueueBack(false);
  StepFrames(1);
}
#endif

}  // namespace engine::testing
