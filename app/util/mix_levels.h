// The mix a child hears, set here and nowhere else. Effects and voices play at
// the volume their callers give (1 for every one of them); music plays under
// them, so that a spoken word such as a card's name is never lost in it. The
// art sound tests check the rule below on the built sounds at these levels,
// in loudness units (ITU-R BS.1770).
#pragma once

namespace Quorbel::Util {

struct MixLevels {
  /// The volume of every music loop (about -11 dB). In a recorded card-flip
  /// session the music then measures about -33 LUFS and the quietest card name
  /// ("octopus") about 11 LU over it.
  static constexpr float kMusic = 0.28f;
  /// How far the music stays under the quietest voice line of its activity.
  static constexpr double kMusicUnderVoicesLU = 8;
  /// How far the music stays under the quietest effect of its activity.
  static constexpr double kMusicUnderEffectsLU = 4;
};

}  // namespace Quorbel::Util
