// Card flip's effects by their number in the activity's sound list.
#pragma once

namespace Quorbel::Dev {

enum class CardFlipSoundIndex : int {
  Clap = 0,   // not played by this activity
  Flip = 1,   // the child turns the first or the second card of a pair
  Reset = 2,  // the preview turns every card face down
  Turn = 3,   // the preview begins turning cards face up
  Wrong = 4,  // a turned pair does not match
};

constexpr int ToIndex(CardFlipSoundIndex index) { return static_cast<int>(index); }

}  // namespace Quorbel::Dev
