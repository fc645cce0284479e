/*
 * Plays endless rounds of star taps. SampleStar forwards each touch to StarTapped, which raises
 * `taps`, while CorGameLogic checks that counter every frame and returns once it reaches
 * kTapsPerRound. The base life cycle then shows the ending and awaits CorGameEnding, which starts
 * the next round.
 */
#include "app/dev/sample/sample_framework.h"

#include <string>

#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/component_registry.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;

void SampleFramework::RegisterComponent() { engine::ComponentRegistry::Add<SampleFramework>("SampleFramework"); }

void SampleFramework::Start() {
  TideletBaseFramework::Start();
  // The base Start has already begun the first round, which is why StarTapped checks soundList
  // before using it.
  soundList = Util::QBResourceLoader::Load<Util::SoundList>(QBListDataManager::GetResourceContentsPath("prefabs") +
                                                            QBListDataManager::contentsName + "_soundlist");
}

engine::Routine SampleFramework::CorGameLogic() {
  // Reset here rather than at the round's end, so `taps` stays at 3 during the ending and
  // StarTapped refuses further taps.
  taps = 0;
  ++rounds;
  engine::Log::Info("sample: round " + std::to_string(rounds));
  while (taps < kTapsPerRound) co_await engine::NextFrame();
  engine::Log::Info("sample: round " + std::to_string(rounds) + " done");
}

engine::Routine SampleFramework::CorGameEnding() {
  // The finished life cycle has nothing left to do after this call, so two rounds do not overlap.
  InitGame();
  co_return;
}

void SampleFramework::StarTapped() {
  if (isTouchBen || taps >= kTapsPerRound) return;
  ++taps;
  engine::Log::Info("sample: tap " + std::to_string(taps));
  if (!soundList) return;
  if (taps == kTapsPerRound)
    soundList->PlayLocalizedSound(0);
  else
    soundList->PlaySound(0);
}

void SampleStar::RegisterComponent() { engine::ComponentRegistry::Add<SampleStar>("SampleStar"); }

void SampleStar::TouchBeginEvent() {
  QBBaseInteractive::TouchBeginEvent();  // the hop animation and its cool-down
  if (auto* framework = gameObject()->GetComponentInParent<SampleFramework>()) framework->StarTapped();
}

void RegisterSampleComponents() {
  SampleFramework::RegisterComponent();
  SampleStar::RegisterComponent();
}

}  // namespace Quorbel::Dev
