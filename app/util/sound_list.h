// An activity's sounds by number: effects, voice lines (found again in the
// content language when played) and a set to draw a random pop from. Stored as
// a JSON resource whose name ends in "_soundlist":
//   { "clips": ["gamescenes/games/bread/sounds/catch", ...],
//     "localizedClips": ["gamescenes/games/bubbletap/sounds/res-en/whale", ...],
//     "randomClips": [...] }
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace Quorbel::Util {

class SoundList {
 public:
  /// Reads a sound list file; nullptr (logged) when it is not one.
  static std::shared_ptr<SoundList> FromFile(const std::string& file);
  /// Registers the ".json" reader with the engine's resources (once).
  static void RegisterLoader();

  std::vector<std::shared_ptr<engine::AudioClip>> _lstAudioClips;
  std::vector<std::shared_ptr<engine::AudioClip>> _lstLocalizedAudioClips;
  std::vector<std::shared_ptr<engine::AudioClip>> _lstRendomAudioClips;

  /// The effect at index; nullptr (logged once per list and index) outside the list.
  std::shared_ptr<engine::AudioClip> GetAudioClip(int index) const;
  void PlaySound(int index) const;
  void PlayRendomPopSound() const;
  void PlayLocalizedSound(int index) const;

  /// Draws from 0 to count - 1; replaceable in tests.
  static std::function<int(int count)> randomIndex;

 private:
  bool InRange(const std::vector<std::shared_ptr<engine::AudioClip>>& list, int index, const char* what) const;
  std::string source_;
  mutable std::vector<std::string> logged_;
};

}  // namespace Quorbel::Util
