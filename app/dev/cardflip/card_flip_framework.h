// Card flip: a memory game of three pairs on six cards that deals again by
// itself. A deal shows every face in turn and turns them down; the child then
// turns two at a time. A pair stays open with a sparkle and the picture's
// voice; a mismatch shakes and both turn back. After three pairs the common
// ending plays and a new deal starts.
//
// A deal holds one picture of the mascot group (1 to 3) and two neighbours of
// the shuffled rest (4 to 9), so never the same picture twice, and one back
// design whose number the faces' frames share.
//
// The cards are the children of "card_group" in the "activity" template; the
// overlay "cardflip_ui" holds the home button.
#pragma once

#include <functional>

#include <memory>
#include <vector>

#include "app/dev/scene_find.h"
#include "app/dev/effect_spawn_controller.h"
#include "app/dev/tidelet_base_framework.h"
#include "app/util/sound_list.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Quorbel::Dev {

class CardFlipInteractive;
enum class CardFlipSoundIndex : int;

class CardFlipFramework : public TideletBaseFramework {
 public:
  static constexpr int nCardCount = 9;
  static constexpr int nNerritCardCount = 3;
  static constexpr int nPairCount = 3;

  const char* TypeName() const override { return "CardFlipFramework"; }
  static void RegisterComponent();

  /// Base creation, one finger at a time, the effect spawner.
  void Awake() override;
  /// Base start (music, InitGame), then the cards and the sound list.
  void Start() override;

  /// The deal: touch ban, pictures and positions drawn, cards face down.
  engine::Routine CorGameFirstLogic() override;
  /// The preview, then pairs until three are found.
  engine::Routine CorGameLogic() override;
  /// A new play-through, and so a new deal.
  engine::Routine CorGameEnding() override;

  engine::Routine CorGenerateIndexList();
  /// Forward Fisher-Yates: entry i swaps with a draw from i to the end.
  engine::Routine CorSuffleList(std::vector<int>& lst);
  engine::Routine CorInitCardInfo();

  void ReceiveSignalCardFlip(CardFlipInteractive* card);
  void CheckCorrectPair();
  void ShowCorrectParticle();

  /// Integer draws from min to max, both included, from the random stream
  /// "cardflip". Tests replace the source to fix the draws; an empty one goes back
  /// to the stream.
  using RandomRange = std::function<int(int min, int max)>;
  static void SetRandomSource(RandomRange source);
  static int Range(int min, int max);

  std::vector<int> lstNerritIndex;
  std::vector<int> lstIndex;
  std::vector<int> lstCardPositionIndex;
  std::vector<int> lstRendom;
  std::vector<engine::Ref<CardFlipInteractive>> lstCard;
  std::shared_ptr<Util::SoundList> _soundList;
  int nCorrectCount = 0;
  engine::Ref<CardFlipInteractive> firstFilp;
  engine::Ref<CardFlipInteractive> secondFlip;
  engine::Ref<EffectSpawnController> effectSpawnController;
  /// The deal's back design (1 to 3).
  int nBackIndex = 1;

 private:
  void PlaySound(CardFlipSoundIndex index) const;
  static const bool registered;
};

/// Registers card flip's components (CardFlipFramework, CardFlipInteractive).
void RegisterCardFlipComponents();

}  // namespace Quorbel::Dev
