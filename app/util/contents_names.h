// The names that go into resource paths and preference keys: content
// identifiers, activity names and resource folder types, and the numbering of
// the contents.
#pragma once

namespace Quorbel::Util {

/// Content identifiers: the lower-case name of each activity's content.
struct ContentsNames {
  static constexpr const char* BREAD = "bread";
  static constexpr const char* BUBBLETAP = "bubbletap";
  static constexpr const char* CARDFLIP = "cardflip";
  static constexpr const char* COLORING = "coloring";
  static constexpr const char* MUSICTAP = "musictap";
  static constexpr const char* RUNNING = "running";
};

/// Activity names: the folder under "gamescenes/" of the scene that is open.
struct ActivityNames {
  static constexpr const char* MAIN = "mainscene";
  static constexpr const char* GAMES = "games";
  static constexpr const char* VIDEO = "video";
  /// Declared for a camera activity the app does not have.
  static constexpr const char* CAMERA = "camera";
};

/// Folder names under every content and under the common folder.
struct ResourceTypes {
  static constexpr const char* IMAGES = "images";
  static constexpr const char* SOUND = "sounds";
  static constexpr const char* PREFABS = "prefabs";
};

/// The numbering of five contents (bread has none). Contents are chosen by
/// identifier everywhere; nothing selects by this number.
enum class Contents : int {
  CARDFLIP = 0,
  BUBBLETAP = 1,
  MUSICTAP = 2,
  COLORING = 3,
  RUNNING = 4,
};

}  // namespace Quorbel::Util
