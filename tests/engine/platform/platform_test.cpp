/*
 * Checks which services Platform hands out after a test install, a desktop install, a replacement,
 * a reset or no install at all, and when their completions run. The services are reached through
 * static accessors, so what one call installs is seen by later ones until ClassState::ResetAll
 * drops it. Completions are tied to the engine given at install time and run on its next frame;
 * with a null engine they wait for RunPending.
 */
#include "engine/platform/platform.h"

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/platform/desktop/desktop_dialogs.h"
#include "engine/platform/fake/fake_analytics.h"
#include "engine/platform/fake/fake_dialogs.h"
#include "engine/platform/fake/fake_gallery.h"
#include "tests/engine/platform/env_guard.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {

class PlatformTest : public engine::testing::EngineTest {};

TEST_F(PlatformTest, TestInstallHandsOutTheFakesAndAResetDropsThem) {
  FakePlatform fakes = Platform::InstallForTests(&engine());
  EXPECT_TRUE(Platform::Installed());
  EXPECT_EQ(&Platform::Dialogs(), fakes.dialogs);
  EXPECT_EQ(&Platform::Analytics(), fakes.analytics);
  EXPECT_EQ(Platform::Fakes().gallery, fakes.gallery);

  Platform::Analytics().LogEvent("x");
  EXPECT_EQ(fakes.analytics->Count("x"), 1);

  ClassState::ResetAll();
  EXPECT_FALSE(Platform::Installed());
  EXPECT_EQ(Platform::Fakes().dialogs, nullptr);
}

TEST_F(PlatformTest, ReplacingAServiceForgetsItsFake) {
  FakePlatform fakes = Platform::InstallForTests(&engine());
  Platform::SetDialogs(std::make_unique<DesktopDialogs>());
  EXPECT_EQ(Platform::Fakes().dialogs, nullptr);
  EXPECT_NE(dynamic_cast<DesktopDialogs*>(&Platform::Dialogs()), nullptr);
  // Only the pointer of the replaced service is cleared; the other fakes stay reachable.
  EXPECT_EQ(Platform::Fakes().analytics, fakes.analytics);
}

TEST_F(PlatformTest, UseBeforeInstallWarnsAndLandsOnAFake) {
  // Asked before anything is installed, this gives a plain false.
  EXPECT_FALSE(Dialogs::BlocksInput());
  Platform::Dialogs().ShowToast("hello", false);
  EXPECT_TRUE(log().Contains("platform services used before any were installed"));
  ASSERT_NE(Platform::Fakes().dialogs, nullptr);
  EXPECT_EQ(Platform::Fakes().dialogs->toasts().size(), 1u);
}

TEST_F(PlatformTest, CompletionsComeOnTheEnginesNextFrame) {
  Platform::InstallForTests(&engine());
  int calls = 0;
  Platform::Gallery().SaveImage(Image(1, 1), "a", "b.png", [&](bool, std::string) { ++calls; });
  EXPECT_EQ(calls, 0);
  StepFrames(1);
  EXPECT_EQ(calls, 1);
  // Further frames must not run the completion a second time.
  StepFrames(2);
  EXPECT_EQ(calls, 1);
}

TEST_F(PlatformTest, WithoutAnEngineCompletionsWaitForRunPending) {
  Platform::InstallForTests(nullptr);
  int calls = 0;
  Platform::Gallery().SaveImage(Image(1, 1), "a", "b.png", [&](bool, std::string) { ++calls; });
  // The harness engine does run frames here, but the platform was not given it, so the completion
  // stays queued.
  StepFrames(2);
  EXPECT_EQ(calls, 0);
  Platform::RunPending();
  EXPECT_EQ(calls, 1);
}

TEST_F(PlatformTest, DesktopInstallTakesTheLocaleAndDoesNotOpenUrlsHeadless) {
  test::EnvGuard env;
  // Both are cleared so that LANG decides the locale: "ko_KR.UTF-8" splits into language "ko" and
  // country "KR", and the encoding is dropped.
  env.Set("LC_ALL", std::nullopt);
  env.Set("LC_MESSAGES", std::nullopt);
  env.Set("LANG", "ko_KR.UTF-8");
  env.Set("TIDELET_PERMISSIONS", "deny");
  DesktopPlatformOptions options;
  options.launchUrl = "tideletplay://open";
  Platform::InstallDesktop(engine(), options);
  EXPECT_EQ(Application::systemLanguageCode(), "ko");
  EXPECT_EQ(Application::systemCountryCode(), "KR");
  EXPECT_EQ(Platform::Device().CountryCode(), "KR");
  EXPECT_EQ(Platform::Permissions().Mode(), PermissionMode::Deny);
  EXPECT_EQ(Platform::LaunchLinks().LaunchUrl(), "tideletplay://open");

  // Open reports success in a headless run although the URL is only logged.
  EXPECT_TRUE(Platform::Urls().Open("https://example.test/help"));
  EXPECT_TRUE(log().Contains("open url : https://example.test/help"));

  // The desktop dialogs are the ones the input layer hears about.
  Platform::Dialogs().ShowAlert("T", "M", {"OK"}, nullptr);
  EXPECT_TRUE(Dialogs::BlocksInput());
  // Runs one frame while the alert is still up.
  StepFrames(1);
}

}  // namespace
}  // namespace engine
