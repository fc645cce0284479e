/*
 * Checks the deal's draws and then whole rounds of play. The first two tests run the routines on a
 * bare controller; the others open the activity, and those that play tap the cards through screen
 * positions. Replacing the random source fixes the draws where a test needs a known deal.
 * OpenAndWaitForPlay must come before PickCards and Playable, since it fills the framework pointer
 * they read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/dev/cardflip/card_flip_framework.h"
#include "app/dev/cardflip/card_flip_interactive.h"
#include "engine/core/random.h"
#include "engine/render/scene/sprite_renderer.h"
#include "tests/app/dev/activity_fixture.h"

namespace Quorbel::Dev::testing {
namespace {

// Clip names in picture order, so picture 1 is entry 0.
const char* const kVoices[] = {"tidelet", "whale", "crab", "octopus", "starfish",
                               "fish", "turtle", "seahorse", "jellyfish"};

class CardFlipTest : public ActivityTest {
 protected:
  void SetUp() override { SetUpEngine("cardflip"); }

  /// The activity, past its preview: the cards lie face down and can be tapped.
  void OpenAndWaitForPlay() {
    engine::GameObject* activity = OpenActivity("cardflip");
    ASSERT_NE(activity, nullptr);
    framework = activity->GetComponent<CardFlipFramework>();
    // Lets the controller start and gather its cards before they are counted.
    StepFrames(2);
    ASSERT_EQ(framework->lstCard.size(), 6u);
    // The preview's own waits add up to about 4.6 s, so 8 s leaves room.
    ASSERT_TRUE(RunUntil([this] { return Playable(); }, 8));
  }

  // Both gates must be open: the shared touch ban and each card's isAlive.
  bool Playable() const {
    if (QBBaseFramework::isTouchBen) return false;
    for (const auto& card : framework->lstCard)
      if (!card->isAlive) return false;
    return true;
  }

  /// A finger on the card's middle, as the child would tap it.
  void TapCard(CardFlipInteractive* card) {
    // The camera's y counts from the bottom and the tap's from the top, hence the subtraction: 300
    // on a screen 800 high becomes 500.
    const engine::Vector3 at = engine::Camera::main()->WorldToScreenPoint(card->transform()->position());
    harness.Tap(at.x, static_cast<float>(engine::Screen::height()) - at.y);
  }

  /// Two cards of different pictures, and the partner of the first.
  struct Pick {
    CardFlipInteractive* card;
    CardFlipInteractive* other;
    CardFlipInteractive* partner;
  };
  // The first card has one partner among the other five; the earliest card with a different
  // picture becomes the other.
  Pick PickCards() const {
    CardFlipInteractive* first = framework->lstCard[0].get();
    Pick pick{first, nullptr, nullptr};
    for (size_t i = 1; i < framework->lstCard.size(); ++i) {
      CardFlipInteractive* c = framework->lstCard[i].get();
      if (c->nCardIndex() == first->nCardIndex())
        pick.partner = c;
      else if (!pick.other)
        pick.other = c;
    }
    return pick;
  }

  // Reads which side is active, so a card past the middle of its turn to the front already counts
  // as face up.
  static bool FaceUp(const CardFlipInteractive* card) {
    return card->cardFront->activeSelf() && !card->cardBack->activeSelf();
  }
  // Gives an empty name when the object, renderer or sprite is missing, so the comparison fails
  // instead of crashing.
  static std::string SpriteName(engine::GameObject* object) {
    auto* renderer = object ? object->GetComponent<engine::SpriteRenderer>() : nullptr;
    return renderer && renderer->sprite ? renderer->sprite->name() : std::string();
  }

  CardFlipFramework* framework = nullptr;
};

TEST_F(CardFlipTest, ShuffleIsForwardFisherYatesDrawingFromIToTheEnd) {
  std::vector<std::pair<int, int>> asked;
  CardFlipFramework::SetRandomSource([&asked](int min, int max) {
    asked.emplace_back(min, max);
    // Always drawing the last index swaps each entry in turn with the end: 6 2 3 4 5 1, then 6 1 3
    // 4 5 2, and so on to 6 1 2 3 4 5.
    return max;
  });
  auto* controller = engine::GameObject::Create("cards")->AddComponent<CardFlipFramework>();
  std::vector<int> list{1, 2, 3, 4, 5, 6};
  // The shuffle has no wait inside, so it is finished when StartRoutine returns and no frame needs
  // to be stepped.
  controller->StartRoutine(controller->CorSuffleList(list));
  EXPECT_EQ(list, (std::vector<int>{6, 1, 2, 3, 4, 5}));
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
}

TEST_F(CardFlipTest, EveryDealHoldsOneMascotPictureAndTwoDifferentOthers) {
  auto* controller = engine::GameObject::Create("cards")->AddComponent<CardFlipFramework>();
  // Lowest draws everywhere: nothing moves, so the deal is 1 and the first two of 4..9.
  CardFlipFramework::SetRandomSource([](int min, int) { return min; });
  controller->StartRoutine(controller->CorGenerateIndexList());
  EXPECT_EQ(controller->lstRendom, (std::vector<int>{1, 4, 5}));
  EXPECT_EQ(controller->lstCardPositionIndex, (std::vector<int>{1, 2, 3, 4, 5, 6}));

  CardFlipFramework::SetRandomSource(nullptr);
  // All deals use the same controller, so the size checks also show that each deal clears the
  // lists of the one before.
  for (int deal = 0; deal < 300; ++deal) {
    controller->StartRoutine(controller->CorGenerateIndexList());
    const std::vector<int>& pictures = controller->lstRendom;
    ASSERT_EQ(pictures.size(), 3u);
    const auto mascots = std::count_if(pictures.begin(), pictures.end(), [](int p) { return p >= 1 && p <= 3; });
    const auto others = std::count_if(pictures.begin(), pictures.end(), [](int p) { return p >= 4 && p <= 9; });
    ASSERT_EQ(mascots, 1) << "deal " << deal;
    ASSERT_EQ(others, 2) << "deal " << deal;
    ASSERT_EQ(std::set<int>(pictures.begin(), pictures.end()).size(), 3u) << "deal " << deal;
    std::vector<int> positions = controller->lstCardPositionIndex;
    // Sorted, the positions must be 1 to 6 exactly: no card is dealt twice or left out.
    std::sort(positions.begin(), positions.end());
    ASSERT_EQ(positions, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  }
}

TEST_F(CardFlipTest, ADealUsesOneBackDesignAndTheFramesMatchIt) {
  for (int back : {1, 2, 3}) {
    SCOPED_TRACE("back " + std::to_string(back));
    // Only the back design asks for 1 to 3. The shuffles draw from i to 5 or i to 2, and the
    // picture picks from 0 to 2 and 0 to 3, so those get their lowest value.
    CardFlipFramework::SetRandomSource([back](int min, int max) { return min == 1 && max == 3 ? back : min; });
    engine::GameObject* activity = OpenActivity("cardflip");
    ASSERT_NE(activity, nullptr);
    framework = activity->GetComponent<CardFlipFramework>();
    StepFrames(3);
    ASSERT_EQ(framework->lstCard.size(), 6u);
    const std::string number = "0" + std::to_string(back);
    std::vector<int> pictures;
    for (const auto& card : framework->lstCard) {
      EXPECT_EQ(SpriteName(card->cardBack.get()), "card_back_" + number);
      EXPECT_EQ(SpriteName(card->cardFront->transform()->Find("frame")->gameObject()), "card_frame_" + number);
      // One zero is enough because pictures end at 9.
      EXPECT_EQ(SpriteName(card->cardFront.get()), "card_0" + std::to_string(card->nCardIndex()));
      EXPECT_FALSE(FaceUp(card.get()));
      pictures.push_back(card->nCardIndex());
    }
    std::sort(pictures.begin(), pictures.end());
    // Lowest draws deal pictures 1, 4 and 5, each on two cards.
    EXPECT_EQ(pictures, (std::vector<int>{1, 1, 4, 4, 5, 5})) << "each picture on two cards";
    // Removed at once, overlay included, so the next pass does not find the old cards.
    engine::DestroyImmediate(activity);
    engine::DestroyImmediate(overlay);
  }
}

TEST_F(CardFlipTest, TapsOnATurningOrFaceUpCardDoNothing) {
  OpenAndWaitForPlay();
  const Pick pick = PickCards();
  TapCard(pick.card);
  ASSERT_EQ(framework->firstFilp.get(), pick.card);
  AdvanceSeconds(0.1);  // mid-turn
  ASSERT_GT(pick.card->cardSurface->transform()->localEulerAngles().y, 1.0f);
  TapCard(pick.card);
  EXPECT_FALSE(framework->secondFlip) << "a turning card";
  // 0.6 s after the tap, past the whole 0.5 s turn.
  AdvanceSeconds(0.5);
  ASSERT_TRUE(FaceUp(pick.card));
  TapCard(pick.card);
  EXPECT_FALSE(framework->secondFlip) << "a face-up card";
  // The ban is off with one card held, so it was the card's own isAlive that refused both taps.
  EXPECT_FALSE(QBBaseFramework::isTouchBen);
}

TEST_F(CardFlipTest, NoTapReachesACardWhileTwoAreHeld) {
  OpenAndWaitForPlay();
  const Pick pick = PickCards();
  ASSERT_NE(pick.other, nullptr);
  // Any card outside the held two will do; the loop keeps the last one.
  CardFlipInteractive* third = nullptr;
  for (const auto& c : framework->lstCard)
    if (c.get() != pick.card && c.get() != pick.other) third = c.get();
  TapCard(pick.card);
  TapCard(pick.other);
  ASSERT_TRUE(QBBaseFramework::isTouchBen);
  TapCard(third);
  // The third card was face down and ready, so only the touch ban can have stopped the tap.
  EXPECT_TRUE(third->isAlive);
  EXPECT_FALSE(FaceUp(third));
  EXPECT_EQ(framework->firstFilp.get(), pick.card);
  EXPECT_EQ(framework->secondFlip.get(), pick.other);
}

TEST_F(CardFlipTest, WrongCardsComeBackOnlyAfterTheirShakeAndTheTurnBack) {
  OpenAndWaitForPlay();
  const Pick pick = PickCards();
  ASSERT_NE(pick.other, nullptr);
  TapCard(pick.card);
  TapCard(pick.other);
  // The emptied second slot is the sign that the pair has been judged.
  ASSERT_TRUE(RunUntil([this] { return !framework->secondFlip; }, 1)) << "judged 0.5 s after the second";
  const std::vector<std::string> playing = PlayingClips();
  EXPECT_NE(std::find(playing.begin(), playing.end(), "wrong"), playing.end());
  EXPECT_FALSE(QBBaseFramework::isTouchBen) << "other cards may be tapped at once";
  EXPECT_EQ(framework->nCorrectCount, 0);

  // The shake runs to 0.9 of its 0.6 s, then the 0.5 s turn back.
  AdvanceSeconds(0.9);
  EXPECT_FALSE(pick.card->isAlive);
  EXPECT_FALSE(pick.other->isAlive);
  // Now 1.2 s after the verdict, past the 0.54 s of shake and the 0.5 s turn, about 1.04 s
  // together.
  AdvanceSeconds(0.3);
  for (CardFlipInteractive* card : {pick.card, pick.other}) {
    EXPECT_TRUE(card->isAlive);
    EXPECT_FALSE(FaceUp(card));
  }
}

TEST_F(CardFlipTest, ThreePairsBringTheEndingAndThenANewDealByItself) {
  // Captured by reference, so the test can change the design for the second deal while the other
  // draws stay random.
  int back = 1;
  CardFlipFramework::SetRandomSource([&back](int min, int max) {
    if (min == 1 && max == 3) return back;
    return engine::Random::Stream("cardflip").Range(min, max);
  });
  OpenAndWaitForPlay();
  std::vector<std::string> voices;
  for (int pair = 0; pair < 3; ++pair) {
    CardFlipInteractive* first = nullptr;
    CardFlipInteractive* second = nullptr;
    // Matched cards are no longer alive, so each round finds a pair that is still closed.
    for (const auto& c : framework->lstCard)
      if (c->isAlive) {
        if (!first)
          first = c.get();
        else if (!second && c->nCardIndex() == first->nCardIndex())
          second = c.get();
      }
    ASSERT_NE(second, nullptr);
    TapCard(first);
    TapCard(second);
    ASSERT_TRUE(RunUntil([this] { return !framework->secondFlip; }, 1));
    const std::vector<std::string> playing = PlayingClips();
    EXPECT_NE(std::find(playing.begin(), playing.end(), kVoices[first->nCardIndex() - 1]), playing.end())
        << "the voice of picture " << first->nCardIndex();
    // Two on every round, so the sparkles of the pair before must be gone by now.
    EXPECT_EQ(framework->effectSpawnController->transform()->childCount(), 2) << "a sparkle on each card";
    AdvanceSeconds(1.0);
    EXPECT_TRUE(FaceUp(first));
    EXPECT_FALSE(first->isAlive) << "a matched card stays open";
  }
  EXPECT_EQ(framework->nCorrectCount, 3);

  // Changed before the ending, so the new design on the cards proves that they were dealt again.
  back = 3;
  AdvanceSeconds(3.2);
  EXPECT_TRUE(framework->endingObj) << "the common ending";
  AdvanceSeconds(3.0);
  EXPECT_FALSE(framework->endingObj);
  EXPECT_TRUE(QBBaseFramework::isTouchBen) << "dealing";
  for (const auto& card : framework->lstCard) EXPECT_EQ(SpriteName(card->cardBack.get()), "card_back_03");
  // The second deal runs its own preview before the cards can be tapped.
  ASSERT_TRUE(RunUntil([this] { return Playable(); }, 8));
  EXPECT_EQ(framework->nCorrectCount, 0);
  for (const auto& card : framework->lstCard) EXPECT_FALSE(FaceUp(card.get()));
}

}  // namespace
}  // namespace Quorbel::Dev::testing
