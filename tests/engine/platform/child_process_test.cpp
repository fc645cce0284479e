/*
 * Runs real command line programs to check how arguments, exit codes, time limits and output
 * limits are handled. RunProgram waits for the result, whereas StartProgram returns at once and
 * leaves finished programs to ReapStartedPrograms.
 */
#include "engine/platform/desktop/child_process.h"

#include <gtest/gtest.h>

#include <thread>

namespace engine {
namespace {
using namespace std::chrono_literals;

TEST(RunProgram, ArgumentsReachTheProgramLiterally) {
  // Passed through a shell, this text would be expanded, split or redirected; it must come back
  // byte for byte.
  const std::string text = "a  b; $(echo injected) `id` | cat > /tmp/x && 'q' \"d\" *";
  ProcessOutput out = RunProgram({"printf", "%s", text}, 5s);
  ASSERT_TRUE(out.started) << out.error;
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.out, text);
}

TEST(RunProgram, ReportsExitCodesAndMissingPrograms) {
  EXPECT_EQ(RunProgram({"true"}, 5s).exitCode, 0);
  EXPECT_EQ(RunProgram({"false"}, 5s).exitCode, 1);

  ProcessOutput missing = RunProgram({"tidelet-no-such-program"}, 5s);
  EXPECT_FALSE(missing.started);
  EXPECT_FALSE(missing.error.empty());
  EXPECT_FALSE(RunProgram({}, 5s).started);
}

TEST(RunProgram, KillsAProgramThatRunsTooLong) {
  auto start = std::chrono::steady_clock::now();
  ProcessOutput out = RunProgram({"sleep", "10"}, 150ms);
  EXPECT_TRUE(out.started);
  EXPECT_TRUE(out.timedOut);
  // Far below the 10 seconds the program would sleep, yet roomy enough for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(RunProgram, CutsLongOutputButLetsTheProgramFinish) {
  // The output is larger than a usual pipe buffer, so RunProgram must go on reading after the 1000
  // bytes it keeps.
  ProcessOutput out = RunProgram({"head", "-c", "300000", "/dev/zero"}, 10s, 1000);
  ASSERT_TRUE(out.started) << out.error;
  EXPECT_FALSE(out.timedOut) << "a program blocked on a full pipe never finishes";
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.out.size(), 1000u);
}

TEST(StartProgram, StartedProgramsAreReaped) {
  std::string error;
  EXPECT_GT(StartProgram({"true"}, &error), 0) << error;
  EXPECT_LT(StartProgram({"tidelet-no-such-program"}, &error), 0);
  EXPECT_FALSE(error.empty());
  int running = 1;
  // Polls for up to 200 * 10 ms, about two seconds, since the program ends in its own time.
  for (int i = 0; i < 200 && running > 0; ++i) {
    running = ReapStartedPrograms();
    if (running > 0) std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(running, 0);
}

}  // namespace
}  // namespace engine
