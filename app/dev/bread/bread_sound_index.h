// Entry numbers of bread catch's sound list ("bread_soundlist"), in the
// list's order.
#pragma once

namespace Quorbel::Dev {

enum class BreadSoundIndex : int {
  Move = 0,         // the character starts a step
  NormalBread = 1,  // a normal bread is caught
  BigBread = 2,     // a special bread is caught
  BrunBread = 3,    // a minus (burnt) bread is caught
  FullGage = 4,     // play stops with the gauge over full
  HappyEnding = 5,  // the happy ending is shown
  EmptyGage = 6,    // play stops with the gauge empty
  BadEnding = 7,    // the bad ending is shown
};

constexpr int ToIndex(BreadSoundIndex index) { return static_cast<int>(index); }

}  // namespace Quorbel::Dev
