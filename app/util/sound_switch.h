// The grown-ups' switch for all sound of the app, kept in stored preferences
// ("sound_off": 1 while off) so it holds across runs. Off silences the
// mixer as a whole, so sounds started later stay silent too, and sets the
// sound manager's own mute flags.
#pragma once

namespace Quorbel::Util {

class SoundSwitch {
 public:
  static constexpr const char* kKey = "sound_off";

  static bool IsSoundOff();
  /// Stores the choice (written at once) and applies it.
  static void SetSoundOff(bool off);
  /// Applies the stored choice (at start, once the mixer exists).
  static void Apply();
};

}  // namespace Quorbel::Util
