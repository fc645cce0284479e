// Built-in resources by path without extension ("gamescenes/games/bread/sounds/bgm"),
// found under the asset roots: typed loads through loaders that each type
// registers, an untyped existence probe, a cache, and the release of what
// nothing holds any more.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

/// One folder searched for resources. Its files are found at their paths below
/// the folder, or, when `at` is set, below that resource folder: an activity
/// keeps its own files in its own folder and mounts them where the app looks
/// ({"app/dev/bread/assets", "gamescenes/games/bread"}).
struct ResourceRoot {
  ResourceRoot(std::string folder, std::string at = {}) : folder(std::move(folder)), at(std::move(at)) {}
  ResourceRoot(const char* folder) : folder(folder) {}
  std::string folder;
  std::string at;
};

class Resources {
 public:
  using AnyLoader = std::function<std::shared_ptr<void>(const std::string& file)>;

  /// Folders searched in order; builds the file index.
  static void SetRoots(std::vector<ResourceRoot> roots);
  static const std::vector<ResourceRoot>& Roots();
  /// The resource path of a file under one of the roots, with its extension
  /// ("gamescenes/games/bread/prefabs/activity.json"); "" when under none.
  static std::string ResourcePathOf(const std::string& file);
  /// Re-reads the folders (after files were added at run time).
  static void Refresh();

  /// The cached or newly loaded resource of type T at path, or nullptr when no
  /// file of a type T reads exists there or it does not decode (logged).
  template <class T>
  static std::shared_ptr<T> Load(std::string_view path) {
    return std::static_pointer_cast<T>(LoadAny(std::type_index(typeid(T)), path));
  }
  /// Whether any resource exists at path, of whatever type.
  static bool Exists(std::string_view path);
  /// The file behind a path for the given extensions ("" when none), e.g.
  /// FindFile("_common/sounds/button", {".wav", ".ogg"}).
  static std::string FindFile(std::string_view path, const std::vector<std::string>& extensions);

  /// Registers how a type is read from a file with one of the extensions.
  template <class T>
  static void RegisterLoader(std::vector<std::string> extensions,
                             std::function<std::shared_ptr<T>(const std::string& file)> load) {
    RegisterAny(std::type_index(typeid(T)), std::move(extensions),
                [load = std::move(load)](const std::string& file) -> std::shared_ptr<void> { return load(file); });
  }

  /// How paths are compared: no leading or trailing "/", no case.
  static std::string PathKey(std::string_view path);
  /// The path key of a file below a root ("a/B.png" and "a/b.sprite.json" give
  /// "a/b" and "a/b.sprite": everything from the name's first dot is dropped).
  static std::string FileKey(std::string_view relativeFile);
  /// Whether a file carries one of the extensions as its whole suffix from the
  /// name's first dot ("b.png" has ".png"; "b.sprite.json" has not ".json").
  static bool HasExtension(std::string_view file, const std::vector<std::string>& extensions);

  /// Drops cached resources that nothing else holds; returns how many.
  static int UnloadUnusedAssets();
  static size_t CachedCount();
  /// Empties the cache and forgets the roots (tests, shutdown). Loaders stay.
  static void Clear();

 private:
  static std::shared_ptr<void> LoadAny(std::type_index type, std::string_view path);
  static void RegisterAny(std::type_index type, std::vector<std::string> extensions, AnyLoader load);
};

}  // namespace engine
