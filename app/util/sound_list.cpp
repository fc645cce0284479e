/*
 * Reads a JSON document into three lists of clips and plays their entries by number. FromFile
 * fills the lists through ReadClips in the order of the file, so a position in the JSON array is
 * the index a caller passes later. Lookups by a caller's index go through InRange, which refuses a
 * bad one and logs it. The random pop draws its own index through randomIndex, which can be
 * swapped, and the sounds that are played go out through QBSoundManager.
 */
#include "app/util/sound_list.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/util/qb_language_manager.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "app/util/qb_sound_manager.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/json_text.h"
#include "engine/data/resources.h"

namespace Quorbel::Util {
using engine::AudioClip;

namespace {
// The upper bound is count - 1, so a count of 0 would give the range 0 to -1; the caller rules out
// an empty list first.
int StreamIndex(int count) { return engine::Random::Stream("sound list").Range(0, count - 1); }
}  // namespace

std::function<int(int)> SoundList::randomIndex = StreamIndex;

namespace {
// Puts the standard draw back on a class-state reset, so a replaced randomIndex does not carry
// over.
const bool registered [[maybe_unused]] = engine::ClassState::Register([] { SoundList::randomIndex = StreamIndex; });

bool ReadClips(const nlohmann::json& doc, const char* key, std::vector<std::shared_ptr<AudioClip>>& out,
               const std::string& file) {
  // A missing key is valid and leaves the list empty; a value that is not an array, or an entry
  // that is not a string, rejects the whole file.
  if (!doc.contains(key)) return true;
  if (!doc[key].is_array()) return false;
  for (const auto& entry : doc[key]) {
    if (!entry.is_string()) return false;
    std::string path = entry.get<std::string>();
    auto clip = engine::Resources::Load<AudioClip>(path);
    if (!clip) engine::Log::Error(file + ": clip '" + path + "' was not found");
    // A clip that was not found is still pushed, as null, so later entries keep their numbers:
    // with the second of three missing, the third stays at index 2.
    out.push_back(clip);
  }
  return true;
}
}  // namespace

std::shared_ptr<SoundList> SoundList::FromFile(const std::string& file) {
  const engine::FileRead read = engine::FileIO::Read(file);
  nlohmann::json doc;
  std::string problem;
  const bool parsed = engine::ParseJson(read.bytes, doc, problem);
  auto list = std::make_shared<SoundList>();
  list->source_ = file;
  // The object test comes before the reads because ReadClips looks up keys in doc; the first
  // failure skips the rest.
  if (!parsed || !doc.is_object() || !ReadClips(doc, "clips", list->_lstAudioClips, file) ||
      !ReadClips(doc, "localizedClips", list->_lstLocalizedAudioClips, file) ||
      !ReadClips(doc, "randomClips", list->_lstRendomAudioClips, file)) {
    engine::Log::Error(file + ": not a sound list");
    return nullptr;
  }
  return list;
}

void SoundList::RegisterLoader() {
  engine::Resources::RegisterLoader<SoundList>({".json"}, [](const std::string& f) { return FromFile(f); });
}

bool SoundList::InRange(const std::vector<std::shared_ptr<AudioClip>>& list, int index, const char* what) const {
  if (index >= 0 && index < static_cast<int>(list.size())) return true;
  // The key joins kind and index, so "clip:7" and "voice line:7" are each warned about once.
  std::string key = std::string(what) + ":" + std::to_string(index);
  if (std::find(logged_.begin(), logged_.end(), key) == logged_.end()) {
    logged_.push_back(key);
    engine::Log::Warning("SoundList " + source_ + ": no " + what + " number " + std::to_string(index) + " (the list has " +
                         std::to_string(list.size()) + ")");
  }
  return false;
}

std::shared_ptr<AudioClip> SoundList::GetAudioClip(int index) const {
  return InRange(_lstAudioClips, index, "clip") ? _lstAudioClips[static_cast<size_t>(index)] : nullptr;
}

void SoundList::PlaySound(int index) const {
  if (!InRange(_lstAudioClips, index, "clip")) return;
  QBSoundManager::Instance()->PlaySound(_lstAudioClips[static_cast<size_t>(index)], 1.0f);
}

void SoundList::PlayRendomPopSound() const {
  if (_lstRendomAudioClips.empty()) {
    // Called only for its warning, since index 0 is outside an empty list.
    InRange(_lstRendomAudioClips, 0, "random clip");
    return;
  }
  int i = randomIndex(static_cast<int>(_lstRendomAudioClips.size()));
  QBSoundManager::Instance()->PlaySound(_lstRendomAudioClips[static_cast<size_t>(i)], 1.0f);
}

void SoundList::PlayLocalizedSound(int index) const {
  if (!InRange(_lstLocalizedAudioClips, index, "voice line")) return;
  const auto& clip = _lstLocalizedAudioClips[static_cast<size_t>(index)];
  std::shared_ptr<AudioClip> localized;
  if (clip) {
    std::string path = QBListDataManager::GetResourceContentsPath("sounds") + clip->name();
    localized = QBResourceLoader::Load<AudioClip>(path, QBLanguageManager::ContentsLanguage());
  }
  // Without a version in the content language, the listed clip itself is played.
  QBSoundManager::Instance()->PlaySound(localized ? localized : clip, 1.0f);
}

}  // namespace Quorbel::Util
