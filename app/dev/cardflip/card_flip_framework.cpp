/*
 * Deals six cards, previews them and judges the pairs the child turns, using the same card objects
 * for every deal. CorGameFirstLogic draws pictures and positions and hands them to the cards;
 * CorGameLogic then shows the faces and polls for two held cards. Taps come from the cards through
 * ReceiveSignalCardFlip, which fills firstFilp and secondFlip; the polling loop calls
 * CheckCorrectPair, which empties them again. isTouchBen stays on through the deal, the preview
 * and the wait for a verdict.
 */
#include "app/dev/cardflip/card_flip_framework.h"

#include <string>
#include <utility>

#include "app/dev/cardflip/card_flip_interactive.h"
#include "app/dev/cardflip/card_flip_sound_index.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "engine/core/class_state.h"
#include "engine/core/random.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/component_registry.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;
using Util::QBResourceLoader;

namespace {

// Built on first use, so it exists whichever file's static initializers run first.
CardFlipFramework::RandomRange& RandomSource() {
  static CardFlipFramework::RandomRange source;
  return source;
}

}  // namespace

const bool CardFlipFramework::registered = engine::ClassState::Register([] { RandomSource() = nullptr; });

void CardFlipFramework::RegisterComponent() {
  engine::ComponentRegistry::Add<CardFlipFramework>("CardFlipFramework");
}

void CardFlipFramework::SetRandomSource(RandomRange source) { RandomSource() = std::move(source); }

// A replacement's value is returned unchecked, so it must lie within min and max:
// CorGenerateIndexList indexes its lists with it directly.
int CardFlipFramework::Range(int min, int max) {
  const RandomRange& source = RandomSource();
  return source ? source(min, max) : engine::Random::Stream("cardflip").Range(min, max);
}

void CardFlipFramework::Awake() {
  TideletBaseFramework::Awake();
  nMaxTouchCount = 1;
  effectSpawnController = gameObject()->GetComponentInChildren<EffectSpawnController>(true);
  if (!effectSpawnController) engine::Log::Warning("[Exception] card flip: no effect spawner, pairs show no sparkle");
}

void CardFlipFramework::Start() {
  TideletBaseFramework::Start();
  lstCard.clear();
  if (engine::GameObject* group = FindInScene("card_group")) {
    engine::Transform* cards = group->transform();
    // Child order fixes the positions a deal uses: position 1 is lstCard[0]. A child without
    // CardFlipInteractive takes no place.
    for (int i = 0; i < cards->childCount(); ++i)
      if (auto* card = cards->GetChild(i)->gameObject()->GetComponent<CardFlipInteractive>()) lstCard.emplace_back(card);
  }
  if (lstCard.size() != 2 * nPairCount)
    engine::Log::Warning("[Exception] card flip: card_group holds " + std::to_string(lstCard.size()) + " cards, not 6");
  _soundList = QBResourceLoader::Load<Util::SoundList>(QBListDataManager::GetResourceContentsPath("prefabs") +
                                                       QBListDataManager::contentsName + "_soundlist");
}

void CardFlipFramework::PlaySound(CardFlipSoundIndex index) const {
  if (_soundList) _soundList->PlaySound(ToIndex(index));
}

engine::Routine CardFlipFramework::CorGameFirstLogic() {
  // Set before the first wait and lifted by CorGameLogic after the preview, so taps stay out while
  // the cards change.
  isTouchBen = true;
  // The cards are gathered when the controller has started: the deal waits a frame for them.
  co_await engine::NextFrame();
  co_await CorGenerateIndexList();
  co_await CorInitCardInfo();
  std::string faces;
  for (const auto& card : lstCard) faces += " " + std::to_string(card ? card->nCardIndex() : 0);
  engine::Log::Info("card flip: dealt" + faces);
}

engine::Routine CardFlipFramework::CorGenerateIndexList() {
  lstNerritIndex.clear();
  lstIndex.clear();
  lstCardPositionIndex.clear();
  lstRendom.clear();
  for (int i = 1; i <= nNerritCardCount; ++i) lstNerritIndex.push_back(i);
  for (int i = nNerritCardCount + 1; i <= nCardCount; ++i) lstIndex.push_back(i);
  for (int i = 1; i <= 2 * nPairCount; ++i) lstCardPositionIndex.push_back(i);
  co_await CorSuffleList(lstIndex);
  co_await CorSuffleList(lstCardPositionIndex);

  const int nerrit = Range(0, static_cast<int>(lstNerritIndex.size()) - 1);
  lstRendom.push_back(lstNerritIndex[static_cast<size_t>(nerrit)]);
  // lstIndex has six entries, so b is 0 to 3 and b + 1 stays inside the list. The last entry is
  // not drawn, but after the shuffle it can be any of the pictures 4 to 9.
  const int b = Range(0, static_cast<int>(lstIndex.size()) - 2 - 1);
  lstRendom.push_back(lstIndex[static_cast<size_t>(b)]);
  lstRendom.push_back(lstIndex[static_cast<size_t>(b) + 1]);
  co_await CorSuffleList(lstRendom);
}

// The routine keeps a reference, so the list must outlive it; the deal passes members and awaits
// each shuffle.
engine::Routine CardFlipFramework::CorSuffleList(std::vector<int>& lst) {
  const int n = static_cast<int>(lst.size());
  for (int i = 0; i < n; ++i) {
    const int j = Range(i, n - 1);
    if (j >= 0 && j < n) std::swap(lst[static_cast<size_t>(i)], lst[static_cast<size_t>(j)]);
  }
  co_return;
}

engine::Routine CardFlipFramework::CorInitCardInfo() {
  nBackIndex = Range(1, 3);
  const size_t cards = lstCard.size();
  for (size_t i = 0; i < static_cast<size_t>(nPairCount) && i < lstRendom.size(); ++i) {
    const int picture = lstRendom[i];
    for (size_t side = 0; side < 2; ++side) {
      // Picture i takes entries 2i and 2i + 1. If the positions begin 3, 1, the first picture goes
      // to lstCard[2] and lstCard[0].
      const int position = lstCardPositionIndex[2 * i + side];
      if (position < 1 || static_cast<size_t>(position) > cards) continue;
      if (CardFlipInteractive* card = lstCard[static_cast<size_t>(position) - 1].get()) {
        card->InitCardInfo(nBackIndex, picture);
        card->SetUtility(this);
      }
    }
  }
  co_return;
}

engine::Routine CardFlipFramework::CorGameLogic() {
  nCorrectCount = 0;
  co_await engine::Seconds(1.0f);

  PlaySound(CardFlipSoundIndex::Turn);
  const engine::Seconds between(0.1f);
  for (auto& card : lstCard) {
    if (card) card->FlipCard(true);
    co_await between;
  }
  // The last of six cards starts 0.5 s after the first and needs 0.5 s to turn, while the loop
  // ends at 0.6 s; it therefore lies open for about 1.6 s.
  co_await engine::Seconds(2.0f);

  PlaySound(CardFlipSoundIndex::Reset);
  for (auto& card : lstCard)
    if (card) card->FlipCard(false);
  // Longer than the 0.5 s turn, so the cards are face down and tappable again before the ban is
  // lifted.
  co_await engine::Seconds(1.0f);
  isTouchBen = false;

  const engine::Seconds judge(0.5f);
  while (true) {
    if (nCorrectCount >= nPairCount) co_return;
    if (firstFilp && secondFlip) {
      // As long as a full turn, so the second face is seen before the verdict.
      co_await judge;
      CheckCorrectPair();
    } else {
      // Without this wait the loop would spin inside one frame and no tap could arrive.
      co_await engine::NextFrame();
    }
  }
}

void CardFlipFramework::ReceiveSignalCardFlip(CardFlipInteractive* card) {
  if (!firstFilp) {
    firstFilp = card;
    PlaySound(CardFlipSoundIndex::Flip);
  } else if (!secondFlip) {
    secondFlip = card;
    // The ban holds off a third card until CheckCorrectPair has judged these two.
    isTouchBen = true;
    PlaySound(CardFlipSoundIndex::Flip);
  }
}

void CardFlipFramework::ShowCorrectParticle() {
  EffectSpawnController* effects = effectSpawnController.get();
  if (!effects || effects->lstEffect.empty()) return;
  for (CardFlipInteractive* card : {firstFilp.get(), secondFlip.get()})
    if (card) effects->ShowEffect(card->transform()->position(), 0);
}

void CardFlipFramework::CheckCorrectPair() {
  CardFlipInteractive* first = firstFilp.get();
  CardFlipInteractive* second = secondFlip.get();
  if (first && second) {
    if (first->nCardIndex() == second->nCardIndex()) {
      ++nCorrectCount;
      engine::Log::Info("card flip: pairs found " + std::to_string(nCorrectCount));
      ShowCorrectParticle();
      // Pictures count from 1 and voices from 0: picture 4 plays voice 3.
      if (_soundList) _soundList->PlayLocalizedSound(first->nCardIndex() - 1);
      first->CorrectAction();
      second->CorrectAction();
    } else {
      PlaySound(CardFlipSoundIndex::Wrong);
      first->WrongAction();
      second->WrongAction();
    }
  }
  // Lifted while wrong cards still shake; their own isAlive refuses taps until they lie face down
  // again.
  isTouchBen = false;
  firstFilp.reset();
  secondFlip.reset();
}

engine::Routine CardFlipFramework::CorGameEnding() {
  InitGame();
  co_return;
}

void RegisterCardFlipComponents() {
  CardFlipFramework::RegisterComponent();
  CardFlipInteractive::RegisterComponent();
}

}  // namespace Quorbel::Dev
