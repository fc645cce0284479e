// The example activity (app/dev/README.md): one starfish in the sea. Each tap
// plays a sound; the third says its name and ends the round, the common
// ending shows, and a new round starts.
//
// Shows what every activity has: a controller derived from
// TideletBaseFramework (the play's life cycle), an interactive per touchable
// object, a sound list by number, and RegisterSampleComponents(), which the
// folder's tidelet_activity() names.
#pragma once

#include <memory>

#include "app/dev/qb_base_interactive.h"
#include "app/dev/tidelet_base_framework.h"
#include "app/util/sound_list.h"
#include "engine/core/routine.h"

namespace Quorbel::Dev {

class SampleFramework : public TideletBaseFramework {
 public:
  /// Taps that end a round.
  static constexpr int kTapsPerRound = 3;

  const char* TypeName() const override { return "SampleFramework"; }
  static void RegisterComponent();
  /// Base start (music, first round), then the sound list.
  void Start() override;
  /// Waits for the round's taps.
  engine::Routine CorGameLogic() override;
  /// Starts the next round.
  engine::Routine CorGameEnding() override;
  /// A tap on the star: counted while a round is being played.
  void StarTapped();

  int taps = 0;
  int rounds = 0;
  std::shared_ptr<Util::SoundList> soundList;
};

class SampleStar : public QBBaseInteractive {
 public:
  const char* TypeName() const override { return "SampleStar"; }
  static void RegisterComponent();
  void TouchBeginEvent() override;
  void TouchMovedEvent() override {}
  void TouchEndedEvent() override {}
};

void RegisterSampleComponents();

}  // namespace Quorbel::Dev
