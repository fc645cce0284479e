// The running race's game states and characters, with what each character
// brings: its template in the content's "prefabs" folder, the least time
// between two counted taps, and the speed a tap adds to the child's runner.
#pragma once

namespace Quorbel::Dev {

enum class RunnigGameState : int {
  CharacterSelect = 0,  // the selection screen is up; first logic waits
  RuntimeGame = 1,      // start was pressed: countdown, then the race
  Ending = 2,           // all three runners have finished
};

enum class RunningGameCharacterType : int {
  Nerrit = 0,
  Whale = 1,
  Crab = 2,
};

struct RunningCharacterInfo {
  const char* templateName;
  float fTouchDelay;  // seconds
  float fSpeedRate;   // speed per counted tap, for the child's runner
};

inline constexpr int kRunningCharacterCount = 3;

/// The character's row; types outside the enumeration get the first row.
inline constexpr RunningCharacterInfo RunningCharacter(RunningGameCharacterType type) {
  constexpr RunningCharacterInfo kInfo[kRunningCharacterCount] = {
      {"tidelet_run", 0.3f, 0.2f},
      {"whale_run", 0.5f, 0.4f},
      {"crab_run", 0.2f, 0.2f},
  };
  const int i = static_cast<int>(type);
  return kInfo[i >= 0 && i < kRunningCharacterCount ? i : 0];
}

/// An opponent's speed per tap, whatever its character.
inline constexpr float kOpponentSpeedRate = 0.5f;

}  // namespace Quorbel::Dev
