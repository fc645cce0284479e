/*
 * Turns animation clip events into sounds. The constructor ties three event names to methods,
 * which take a clip from the lists filled by Deserialize or load one by name when the event fires.
 * All of them end in the file-local Play, where a null clip or an absent sound manager means
 * silence.
 */
#include "app/dev/bubbletap/bubble_sound_player.h"

#include <string>

#include "app/dev/bubbletap/bubble_spawn_controller.h"
#include "app/util/qb_language_manager.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "app/util/qb_sound_manager.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"

namespace Quorbel::Dev {

namespace {

void Play(std::shared_ptr<engine::AudioClip> clip) {
  if (!clip) return;
  if (Util::QBSoundManager* sound = Util::QBSoundManager::Instance()) sound->PlaySound(std::move(clip), 1.0f);
}

}  // namespace

BubbleSoundPlayer::BubbleSoundPlayer() {
  RegisterEvent("PlayRendomPopSound", [this] { PlayRendomPopSound(); });
  RegisterEvent("PlayLastPopSound", [this](const engine::AnimationEvent& e) { PlayLastPopSound(e.stringParameter); });
  RegisterEvent("PlayTouchSound", [this](const engine::AnimationEvent& e) { PlayTouchSound(e.intParameter); });
}

void BubbleSoundPlayer::RegisterComponent() {
  engine::ComponentRegistry::Add<BubbleSoundPlayer>("BubbleSoundPlayer");
}

void BubbleSoundPlayer::Deserialize(engine::FieldReader& in) {
  in.ResourceList("lstRendomPopSound", lstRendomPopSound);
  in.ResourceList("lstTouchSound", lstTouchSound);
}

void BubbleSoundPlayer::PlayRendomPopSound() {
  if (lstRendomPopSound.empty()) return;
  // Range includes both bounds, hence the -1: three clips draw 0 to 2.
  const int i = BubbleSpawnController::Range(0, static_cast<int>(lstRendomPopSound.size()) - 1);
  // A replaced random source may return a number outside the requested bounds, so the index is
  // checked before use.
  if (i >= 0 && i < static_cast<int>(lstRendomPopSound.size())) Play(lstRendomPopSound[static_cast<size_t>(i)]);
}

void BubbleSoundPlayer::PlayLastPopSound(std::string_view popSoundName) {
  if (popSoundName.empty()) return;
  // The folder and name are joined as they are, with no separator added.
  const std::string path = Util::QBListDataManager::GetResourceContentsPath("sounds") + std::string(popSoundName);
  Play(Util::QBResourceLoader::Load<engine::AudioClip>(path, Util::QBLanguageManager::ContentsLanguage()));
}

void BubbleSoundPlayer::PlayTouchSound(int nTouchCount) {
  // The count is itself the index: with four clips, 0 to 3 play, while -1 and 4 do nothing.
  if (nTouchCount < 0 || nTouchCount >= static_cast<int>(lstTouchSound.size())) return;
  Play(lstTouchSound[static_cast<size_t>(nTouchCount)]);
}

}  // namespace Quorbel::Dev
