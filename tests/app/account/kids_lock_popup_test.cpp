// The parental gate and the information popup, through the menu's calls.
#include "app/account/kids_lock_popup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "app/account/membership_manager.h"
#include "app/account/popup_login_info.h"
#include "app/util/popup_type.h"
#include "app/util/qb_popup_manager.h"
#include "app/util/qb_project_app_settings.h"
#include "app/util/qb_setting_app_infomation.h"
#include "engine/core/game_object.h"
#include "engine/data/template.h"
#include "engine/ui/text.h"
#include "tests/app/account/account_test_support.h"
#include "tests/app/dev/scene_flow_fixture.h"

namespace Quorbel::Account {
namespace {

using Dev::QBBaseFramework;
using Util::QBPopupManager;

// Opens the parental gate as the menu does, taps its keys and checks the one answer that comes
// back. Answers arrive through a callback and pile up in the fixture's list, so a test that opens
// the gate twice sees both in order. The popup manager's list shows whether a popup is open, and
// the touch ban has to be gone once it closes. The last test takes the information popup through
// the same cycle. Wrong keys are the asked digit plus one, with 9 turning into 1, so they never
// match it.
int WrongFor(int digit) { return digit == 9 ? 1 : digit + 1; }

class KidsLockTest : public Dev::testing::SceneFlowTest {
 protected:
  void SetUp() override {
    SceneFlowTest::SetUp();
    RegisterAccountComponents();
    WriteAsset("_common/_ui/popup/prefabs/PopupKidsLock.json", testing::KidsLockTemplate());
    WriteAsset("_common/_ui/popup/prefabs/PopupLoginInfo_landscape.json", testing::LoginInfoTemplate());
    // Only 2 and 7 get words here, which is why the test of the wording has to wait for a draw
    // that holds both.
    engine::Localization::LoadText(R"({"kidslock_number_2": {"en": "two", "ko": "둘"},
                                       "kidslock_number_7": {"en": "seven", "ko": "일곱"},
                                       "setting_version": {"en": "Version"}})",
                                   "account");
    OpenScene("MainScene");
  }

  /// Opens the gate and remembers its answers.
  KidsLockPopup* Open() {
    // The callback writes into the fixture, and a gate that cannot open still answers through it.
    MembershipManager::ShowKidsLock([this](const KidsLockResult& r) { answers.push_back(r.result); });
    StepFrames(1);
    auto popups = QBPopupManager::Popups();
    // The newest popup is the last in the list. An empty list or a popup of another type leaves
    // the gate null, which callers check.
    gate = popups.empty() ? nullptr : dynamic_cast<KidsLockPopup*>(popups.back());
    return gate.get();
  }

  /// A part of the open gate (or of another popup) by its path under the popup.
  static engine::GameObject* Part(engine::Component* popup, const std::string& path) {
    engine::Transform* t = popup ? popup->transform()->Find(path) : nullptr;
    return t ? t->gameObject() : nullptr;
  }
  void TapKey(int digit) { TapUI(Part(gate, "root/keypad/num_" + std::to_string(digit))); }

  engine::Ref<KidsLockPopup> gate;

  std::vector<bool> answers;
};

// Which keys an adult (or a child) presses, given the numbers asked for.
struct GateCase {
  const char* name;
  std::function<std::vector<int>(const std::array<int, 3>&)> keys;
  bool passes;
  size_t tapsTaken;  // the gate stops listening after the first wrong key
};

class KidsLockAnswers : public KidsLockTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(KidsLockAnswers, AnswersOnceAndCloses) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(QBBaseFramework::isTouchBen) << "the menu behind the gate reads no touches";
  // A copy, because the gate may close while the keys are still being pressed.
  const std::array<int, 3> asked = gate->answer();
  // The three numbers must differ in pairs, or the reversed order could begin with a right key.
  EXPECT_NE(asked[0], asked[1]);
  EXPECT_NE(asked[1], asked[2]);
  EXPECT_NE(asked[0], asked[2]);

  engine::Ref<KidsLockPopup> held = gate;
  for (int key : GetParam().keys(asked)) {
    // A wrong key closes the gate before the list of keys is used up, so the rest are not tapped.
    // If 4, 7, 2 are asked, FirstWrong plans 5, 7, 2 and stops after the 5.
    if (!held || !held->gameObject()->activeSelf()) break;
    TapKey(key);
    StepFrames(1);
  }
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], GetParam().passes);
  // The closed gate has left the popup list but its object still exists for a moment, so the
  // entered keys can be read. The wrong key counts among them.
  ASSERT_TRUE(held);
  EXPECT_EQ(held->entered().size(), GetParam().tapsTaken);
  EXPECT_TRUE(QBPopupManager::Popups().empty());
  EXPECT_FALSE(QBBaseFramework::isTouchBen) << "the gate's own close lifts the ban";
  AdvanceSeconds(1);
  EXPECT_FALSE(held) << "the gate is destroyed after closing";
}

// With 4, 7, 2 asked, LastWrong presses 4, 7, 3 and fails on the third key, while Reversed starts
// with 2 and fails on the first.
INSTANTIATE_TEST_SUITE_P(
    Keys, KidsLockAnswers,
    ::testing::Values(
        GateCase{"InOrder", [](const std::array<int, 3>& a) { return std::vector<int>{a[0], a[1], a[2]}; }, true, 3},
        GateCase{"FirstWrong", [](const std::array<int, 3>& a) { return std::vector<int>{WrongFor(a[0]), a[1], a[2]}; },
                 false, 1},
        GateCase{"LastWrong", [](const std::array<int, 3>& a) { return std::vector<int>{a[0], a[1], WrongFor(a[2])}; },
                 false, 3},
        GateCase{"Reversed", [](const std::array<int, 3>& a) { return std::vector<int>{a[2], a[1], a[0]}; }, false,
                 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KidsLockTest, TheNumbersAreWordsInTheContentLanguage) {
  // Draw until both localised digits come up, so the words can be checked.
  for (int i = 0; i < 200; ++i) {
    ASSERT_NE(Open(), nullptr);
    const auto& a = gate->answer();
    if (std::find(a.begin(), a.end(), 2) != a.end() && std::find(a.begin(), a.end(), 7) != a.end()) break;
    // Closing an unsuitable draw this way also adds a false to the answers, which this test does
    // not look at.
    QBPopupManager::RemovePopup();
    StepFrames(1);
  }
  const std::string words =
      Part(gate, "root/txt_numbers")->GetComponent<engine::ui::Text>()->text();
  EXPECT_NE(words.find("two"), std::string::npos) << words;
  EXPECT_NE(words.find("seven"), std::string::npos) << words;
  // This also catches an untranslated key, since "kidslock_number_2" contains the digit.
  EXPECT_EQ(words.find('2'), std::string::npos) << "no digit gives the answer away: " << words;
}

TEST_F(KidsLockTest, CloseButtonAndBackKeyFail) {
  ASSERT_NE(Open(), nullptr);
  TapUI(Part(gate, "root/btn_close"));
  StepFrames(1);
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(QBPopupManager::RemovePopup()) << "the back key's way of closing";
  StepFrames(1);
  // One false for each opening, so neither way of closing stays silent or answers twice.
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
}

TEST_F(KidsLockTest, AGateWithoutItsTemplateFailsAtOnce) {
  std::filesystem::remove(assets / "_common/_ui/popup/prefabs/PopupKidsLock.json");
  // The template file was deleted behind the resource system's back, so its view of the assets is
  // refreshed before the gate is opened.
  engine::Resources::Refresh();
  EXPECT_EQ(Open(), nullptr);
  // The caller gets its refusal even though no popup appeared, so it is not left waiting.
  EXPECT_EQ(answers, (std::vector<bool>{false}));
  EXPECT_FALSE(QBBaseFramework::isTouchBen);
}

TEST_F(KidsLockTest, InfoPopupShowsTheVersionAndCloses) {
  WriteAsset("QBSettingAppInfo.json", R"({"AppName": "Tidelet Play", "AppVersion": "2.3.4"})");
  // The loader is registered before the reload, which has to read the settings file written above.
  Util::QBProjectAppSettings::RegisterLoader();
  Util::QBSettingAppInfomation::Reload();
  engine::Instantiate(QBPopupManager::LoadPopup(Util::PopupType::infoPopup));
  StepFrames(1);
  auto popups = QBPopupManager::Popups();
  ASSERT_EQ(popups.size(), 1u);
  auto* info = dynamic_cast<PopupLoginInfo*>(popups[0]);
  ASSERT_NE(info, nullptr);
  EXPECT_NE(info->languageSlot(), nullptr) << "the selector's place is there";
  // The label joins the localised "setting_version" word with AppVersion from the settings file.
  EXPECT_EQ(Part(info, "root/txt_version")->GetComponent<engine::ui::Text>()->text(), "Version 2.3.4");
  EXPECT_TRUE(QBBaseFramework::isTouchBen);
  TapUI(Part(info, "root/btn_close"));
  StepFrames(1);
  EXPECT_TRUE(QBPopupManager::Popups().empty());
  EXPECT_FALSE(QBBaseFramework::isTouchBen);
}

}  // namespace
}  // namespace Quorbel::Account
