// The app's activities. Each is one folder under app/dev that declares itself
// with tidelet_activity() in its CMakeLists.txt (app/dev/activities.cmake);
// the build turns those declarations into the table behind Activities(), so
// that nothing else in the app lists them.
#pragma once

#include <span>
#include <string_view>

namespace Quorbel::Dev {

struct ActivityEntry {
  /// The content identifier, also the folder's name ("bubbletap").
  const char* contentsName;
  /// The word analytics reports for it ("bubble").
  const char* gameType;
  /// Registers the activity's component types with the engine.
  void (*registerComponents)();
  /// The activity's hand-made resources, mounted at gamescenes/games/<id>
  /// ("" when it has none).
  const char* assetsFolder;
  /// Its scene files, mounted at scenes ("" when it has none).
  const char* scenesFolder;
};

/// Every activity built into the app, by content identifier.
std::span<const ActivityEntry> Activities();
/// The activity of a content identifier, or nullptr.
const ActivityEntry* FindActivity(std::string_view contentsName);
/// Registers the component types of every activity.
void RegisterActivityComponents();

}  // namespace Quorbel::Dev
