// A headless engine for unit tests: virtual clock, a temporary data folder,
// captured log lines, class-wide state reset before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine::testing {

class EngineHarness {
 public:
  explicit EngineHarness(EngineOptions options = {});
  ~EngineHarness();

  Engine& engine() { return *engine_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  LogCapture& log() { return *log_; }

  void StepFrames(int n = 1);
  /// Runs frames until at least `seconds` of scaled time have passed.
  void AdvanceSeconds(double seconds);

#ifdef TIDELET_HAVE_INPUT
  /// Finger input in window pixels from the top-left corner.
  void Press(float x, float y, int finger = 0);
  void MoveTo(float x, float y, int finger = 0);
  void Release(int finger = 0);
  /// Press, then move in steps over `seconds`, then release.
  void Drag(float x0, float y0, float x1, float y1, double seconds, int finger = 0);
  void Tap(float x, float y, int finger = 0);
  void PressBack();
#endif

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<LogCapture> log_;
  std::unique_ptr<Engine> engine_;
};

/// A GoogleTest fixture that owns a harness.
class EngineTest : public ::testing::Test {
 protected:
  EngineHarness harness;
  Engine& engine() { return harness.engine(); }
  LogCapture& log() { return harness.log(); }
  void StepFrames(int n = 1) { harness.StepFrames(n); }
  void AdvanceSeconds(double s) { harness.AdvanceSeconds(s); }
};

}  // namespace engine::testing
