/*
 * Keeps the sound choice in the preferences and passes it on to the mixer and the sound manager.
 * SetSoundOff stores before it calls Apply, because Apply reads the choice back from there; either
 * receiver is skipped when absent.
 */
#include "app/util/sound_switch.h"

#include "app/util/qb_sound_manager.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/log.h"
#include "engine/data/player_prefs.h"

namespace Quorbel::Util {

bool SoundSwitch::IsSoundOff() { return engine::PlayerPrefs::GetInt(kKey, 0) != 0; }

void SoundSwitch::SetSoundOff(bool off) {
  engine::PlayerPrefs::SetInt(kKey, off ? 1 : 0);
  engine::PlayerPrefs::Save();
  engine::Log::Info(off ? "sound switched off" : "sound switched on");
  Apply();
}

void SoundSwitch::Apply() {
  const bool off = IsSoundOff();
  if (engine::AudioSystem* audio = engine::AudioSystem::Current()) audio->mixer().SetMasterMute(off);
  if (QBSoundManager* sound = QBSoundManager::Instance()) sound->MuteAllSound(off);
}

}  // namespace Quorbel::Util
