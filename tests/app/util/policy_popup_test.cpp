/*
 * Drives the consent popup with simulated taps and checks what it shows, when confirming becomes
 * possible, and what reaches the callback, the saved preferences, the sound sources and the log.
 * All tests but the one with the missing template go through OpenPopup, which collects the popup's
 * answers in `answers` and steps one frame before anything is inspected. Objects are then found by
 * their path below the popup, so renaming a node in the template breaks the lookups here. An
 * answer is recorded per callback call, which lets the tests tell no answer, one answer and a
 * repeated answer apart.
 */
#include "app/util/policy_popup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/util/qb_sound_manager.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/data/localization.h"
#include "engine/data/player_prefs.h"
#include "engine/data/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "tests/app/util/popup_test_support.h"

namespace Quorbel::Util {
namespace {

// Child names under root/checklist. The index matters: TickCase::taps refers to rows by it, and
// the terms array in the language test follows the same order.
constexpr const char* kRows[] = {"privacy", "terms", "terms_app"};

class PolicyPopupTest : public testing::PopupTest {
 protected:
  // Uses EXPECT because a gtest ASSERT cannot return from a function with a result, so a null
  // popup is passed on and every caller has to check it.
  PolicyPopup* OpenPopup() {
    PolicyPopup* popup = PolicyPopup::Open([this](bool agreed) { answers.push_back(agreed); });
    EXPECT_NE(popup, nullptr);
    StepFrames(1);
    return popup;
  }
  // A wrong path fails the test with the path in the message and yields null. TapUI accepts that
  // null and reports it as a failure of its own.
  engine::GameObject* Part(PolicyPopup* popup, const std::string& path) {
    engine::Transform* t = popup->transform()->Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? t->gameObject() : nullptr;
  }
  engine::GameObject* CheckBox(PolicyPopup* popup, const char* row) {
    return Part(popup, std::string("root/checklist/") + row + "/check_btn");
  }
  // The placeholder makes a missing object or component show up as a failed comparison instead of
  // a null dereference.
  std::string TextOf(PolicyPopup* popup, const std::string& path) {
    engine::GameObject* o = Part(popup, path);
    auto* text = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    return text ? text->text() : "<no text>";
  }
  /// The sound manager's sources playing the tick sound, with their volumes.
  std::vector<float> TickVolumes() {
    std::vector<float> out;
    auto tick = engine::Resources::Load<engine::AudioClip>(PolicyPopup::kSoundPath);
    // Both conditions are needed: a source may still hold the clip after it has finished, and
    // other sounds can play on the same object.
    for (auto* s : QBSoundManager::Instance()->gameObject()->GetComponents<engine::AudioSource>())
      if (s->isPlaying() && s->clip() == tick) out.push_back(s->volume());
    return out;
  }

  std::vector<bool> answers;
};

TEST_F(PolicyPopupTest, OpenFillsTheTextsInTheCurrentLanguage) {
  for (const char* language : {"ko", "en", "ja"}) {
    SCOPED_TRACE(language);
    SetLanguage(language);
    PolicyPopup* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(PolicyPopup::Instacne.get(), popup);
    EXPECT_EQ(TextOf(popup, "root/txt_title"), engine::Localization::Get("terms_and_policy"));
    EXPECT_EQ(TextOf(popup, "root/ok_btn/txt_ok"), engine::Localization::Get("check"));
    // Same order as kRows, so that row i is compared with its own term, for example "terms" with
    // "agree_terms".
    const char* terms[] = {"agree_policy", "agree_terms", "agree_terms_app"};
    for (int i = 0; i < 3; ++i) {
      const std::string row = std::string("root/checklist/") + kRows[i];
      EXPECT_EQ(TextOf(popup, row + "/message"), engine::Localization::Get(terms[i]));
      EXPECT_EQ(TextOf(popup, row + "/link_btn/txt"), engine::Localization::Get("read_more"));
    }
    EXPECT_FALSE(popup->GetConfirmButton()->interactable()) << "nothing ticked yet";
    // Destroyed at once so that the next language starts without the popup of the previous one.
    engine::DestroyImmediate(popup->gameObject());
  }
}

// Ticks and unticks, by a finger on the check boxes, and whether confirm may be pressed after each.
struct TickCase {
  const char* name;
  std::vector<int> taps;  // row index tapped, in order
  // One entry for each tap, read with the same index as taps, so both lists need the same length.
  std::vector<bool> confirmAfter;
  // Found by gtest through argument lookup, so a failing case is printed by its name instead of as
  // raw bytes.
  friend void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }
};

class PolicyTickTest : public PolicyPopupTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(PolicyTickTest, ConfirmIsEnabledExactlyAtThreeTicks) {
  const TickCase& c = GetParam();
  PolicyPopup* popup = OpenPopup();
  ASSERT_NE(popup, nullptr);
  // A model of the three boxes that flips with each tap. The expected count comes from it and not
  // from the number of taps, because a second tap on a box takes its tick away.
  std::vector<bool> on(3, false);
  for (size_t i = 0; i < c.taps.size(); ++i) {
    int row = c.taps[i];
    TapUI(CheckBox(popup, kRows[row]));
    on[row] = !on[row];
    int ticked = static_cast<int>(std::count(on.begin(), on.end(), true));
    EXPECT_EQ(CheckBox(popup, kRows[row])->GetComponent<engine::ui::Toggle>()->isOn(), on[row]) << "tap " << i;
    EXPECT_EQ(popup->GetCheckCount(), ticked) << "tap " << i;
    EXPECT_EQ(popup->GetConfirmButton()->interactable(), c.confirmAfter[i]) << "tap " << i;
  }
  EXPECT_TRUE(answers.empty()) << "ticking alone answers nothing";
}

// Worked through, UntickDisablesAgain counts 1, 2, 3, 2 ticks, so confirm is enabled after the
// third tap and disabled after the fourth. SameBoxTwiceIsNotTwoTicks counts 1, 0, 1, 2: four taps,
// yet confirm stays disabled throughout.
INSTANTIATE_TEST_SUITE_P(Consent, PolicyTickTest,
                         ::testing::Values(TickCase{"AllThree", {0, 1, 2}, {false, false, true}},
                                           TickCase{"OtherOrder", {2, 0, 1}, {false, false, true}},
                                           TickCase{"UntickDisablesAgain", {0, 1, 2, 1}, {false, false, true, false}},
                                           TickCase{"TickAgainEnablesAgain", {0, 1, 2, 0, 0}, {false, false, true, false, true}},
                                           TickCase{"SameBoxTwiceIsNotTwoTicks", {0, 0, 1, 2}, {false, false, false, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PolicyPopupTest, EachTickPlaysTheTickSoundAtSevenTenths) {
  PolicyPopup* popup = OpenPopup();
  ASSERT_NE(popup, nullptr);
  TapUI(CheckBox(popup, "privacy"));
  // The vector comparison is exact, so the source has to carry the very float 0.7f, and exactly
  // one source may be playing the clip.
  EXPECT_EQ(TickVolumes(), std::vector<float>{0.7f});
  TapUI(CheckBox(popup, "privacy"));
  // Two entries require the first sound to be still playing while the second one runs on another
  // source.
  EXPECT_EQ(TickVolumes().size(), 2u) << "an untick plays it too";
}

TEST_F(PolicyPopupTest, ConfirmBeforeThreeTicksDoesNothing) {
  PolicyPopup* popup = OpenPopup();
  ASSERT_NE(popup, nullptr);
  TapUI(CheckBox(popup, "privacy"));
  TapUI(CheckBox(popup, "terms"));
  TapUI(Part(popup, "root/ok_btn"));
  // Gives a popup that was wrongly told to close the time to disappear, so that the check that it
  // is still there means something.
  StepFrames(1);
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(PolicyPopup::Instacne);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("policy_agree"));
}

TEST_F(PolicyPopupTest, ConfirmStoresTheAgreementAnswersTrueAndRemovesThePopup) {
  PolicyPopup* popup = OpenPopup();
  ASSERT_NE(popup, nullptr);
  // Taken while the popup is alive. The reference turns false once the object is destroyed,
  // whereas the raw popup pointer would dangle and could not be tested.
  engine::Ref<engine::GameObject> canvas = popup->gameObject();
  for (const char* row : kRows) TapUI(CheckBox(popup, row));
  // The sounds of the three ticks may still be playing, so confirm is judged by the one source it
  // adds.
  const size_t ticks = TickVolumes().size();
  TapUI(Part(popup, "root/ok_btn"));

  // Checked before the next frame is stepped: the answer and the stored value must be there as
  // soon as the tap is done, while the removal is looked at one frame later.
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_EQ(engine::PlayerPrefs::GetInt("policy_agree", 0), 1);
  EXPECT_EQ(TickVolumes().size(), ticks + 1) << "confirm plays the tick sound too";
  StepFrames(1);
  EXPECT_FALSE(canvas) << "the consent canvas is gone";
  EXPECT_FALSE(PolicyPopup::Instacne);
}

TEST_F(PolicyPopupTest, ConfirmPressedTwiceInOneFrameAnswersOnce) {
  PolicyPopup* popup = OpenPopup();
  ASSERT_NE(popup, nullptr);
  for (const char* row : kRows) TapUI(CheckBox(popup, row));
  // Pressed directly and without stepping a frame in between, so the second press arrives before
  // the popup's removal has had a frame to take effect.
  popup->GetConfirmButton()->Press();
  popup->GetConfirmButton()->Press();
  EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(PolicyPopupTest, ReadMoreLinksAskForTheirDocuments) {
  std::vector<PolicyDocument> asked;
  PolicyPopup::SetDocumentOpener([&](PolicyDocument d) { asked.push_back(d); });
  PolicyPopup* popup = OpenPopup();
  ASSERT_NE(popup, nullptr);
  // Tapped in a different order from kRows, so an opener that went by order of tapping instead of
  // by row would give the wrong list.
  for (const char* row : {"terms_app", "privacy", "terms"}) TapUI(Part(popup, std::string("root/checklist/") + row + "/link_btn"));
  EXPECT_EQ(asked, (std::vector<PolicyDocument>{PolicyDocument::TermsApp, PolicyDocument::Privacy, PolicyDocument::Terms}));
  EXPECT_EQ(popup->GetCheckCount(), 0) << "a link ticks nothing";
}

TEST_F(PolicyPopupTest, AReadMoreLinkWithoutTheAccountModuleIsLogged) {
  PolicyPopup* popup = OpenPopup();
  ASSERT_NE(popup, nullptr);
  // This test sets no document opener, so the tap has nothing to hand the request to and must
  // leave a log line.
  TapUI(Part(popup, "root/checklist/terms/link_btn"));
  EXPECT_TRUE(log().Contains("no account module to open the terms document"));
}

TEST_F(PolicyPopupTest, AMissingTemplateOpensNothingAndNeverAnswers) {
  // Points the asset lookup at a folder without the template, so Open has nothing to build from.
  // It must then return null, leave no current popup and log the path it looked for.
  engine::Resources::SetRoots({(harness.dataDir() / "empty").string()});
  EXPECT_EQ(PolicyPopup::Open([this](bool a) { answers.push_back(a); }), nullptr);
  StepFrames(1);
  EXPECT_TRUE(answers.empty()) << "consent is never assumed";
  EXPECT_FALSE(PolicyPopup::Instacne);
  EXPECT_TRUE(log().Contains("PolicyScene/Prefabs/PolicyCanvas"));
}

}  // namespace
}  // namespace Quorbel::Util
