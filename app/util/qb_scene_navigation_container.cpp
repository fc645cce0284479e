/*
 * Holds one in-memory map from content identifier to variant index that the methods here share; a
 * write also goes to PlayerPrefs, while a read looks only in the map.
 */
#include "app/util/qb_scene_navigation_container.h"

#include "engine/core/class_state.h"
#include "engine/data/player_prefs.h"

namespace Quorbel::Util {
namespace {

std::map<std::string, int>& Dictionary() {
  static std::map<std::string, int> dic;
  return dic;
}

const bool registered [[maybe_unused]] = engine::ClassState::Register([] { Dictionary().clear(); });

}  // namespace

void QBSceneNavigationContainer::SetContentsIndex(const std::string& contentsName, int index) {
  Dictionary()[contentsName] = index;
  engine::PlayerPrefs::SetInt("SceneIndex_" + contentsName, index);
}

int QBSceneNavigationContainer::GetContentsIndex(const std::string& contentsName) {
  auto it = Dictionary().find(contentsName);
  // Looks up with find, since operator[] would add an entry for a content that was merely asked
  // about.
  return it == Dictionary().end() ? 0 : it->second;
}

const std::map<std::string, int>& QBSceneNavigationContainer::dicContentsIndex() { return Dictionary(); }

}  // namespace Quorbel::Util
