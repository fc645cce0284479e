// Typed loading of the app's resources by path, with the language folder:
// a resource lives once at its plain path ("_common/sounds/ending"), or in
// sibling folders "res-" + code ("_common/sounds/res-ko/ending"); English is
// the fallback language and the plain path the last resort.
//
// A content bundle on this platform is a folder on disk (a downloaded folder,
// for one), read with the same path rules as the built-in resources: files by
// path without extension, without case. Paths into a bundle start with
// "assets/resources/", so a bundle keeps its resources below
// <folder>/assets/resources/. Only files below the folder are ever read.
//
// Depends on engine/data/resources.h and the content language's code table.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "app/util/device_language.h"
#include "engine/data/resources.h"

namespace Quorbel::Util {

class QBAssetBundle {
 public:
  using AnyReader = std::function<std::shared_ptr<void>(const std::string& file)>;

  /// Indexes the folder; a missing folder makes an empty bundle.
  explicit QBAssetBundle(std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }
  /// Re-reads the folder (after files were added).
  void Refresh();
  /// Whether the bundle holds a file of any type at path.
  bool Contains(std::string_view path) const;
  /// The bundle's resource of type T at path, read anew; nullptr when there is
  /// no file of a format of T there, or it does not decode.
  template <class T>
  std::shared_ptr<T> LoadAsset(std::string_view path) const {
    return std::static_pointer_cast<T>(LoadAny(std::type_index(typeid(T)), path));
  }

  /// How a type is read from a bundle file with one of the extensions.
  /// Templates (".json") and sprites (".png", ".jpg", ".jpeg") are known from
  /// the start; the owner of any other type registers it once.
  template <class T>
  static void RegisterFormat(std::vector<std::string> extensions,
                             std::function<std::shared_ptr<T>(const std::string& file)> read) {
    RegisterAny(std::type_index(typeid(T)), std::move(extensions),
                [read = std::move(read)](const std::string& file) -> std::shared_ptr<void> { return read(file); });
  }

 private:
  std::shared_ptr<void> LoadAny(std::type_index type, std::string_view path) const;
  static void RegisterAny(std::type_index type, std::vector<std::string> extensions, AnyReader read);

  std::filesystem::path folder_;
  // path without extension, lower case -> files
  std::unordered_map<std::string, std::vector<std::string>> files_;
};

class QBResourceLoader {
 public:
  /// The built-in resource of type T at path in a language (none: the device's
  /// language): the language folder, else the English folder when no resource
  /// of any type is in the language folder; then the plain path. Found nowhere:
  /// the line "<path> 이(가) 존재하지 않습니다." and nullptr.
  template <class T>
  static std::shared_ptr<T> Load(const std::string& path, std::optional<DeviceLanguage> language = std::nullopt) {
    if (!language) language = SystemDeviceLanguage();
    if (auto found = engine::Resources::Load<T>(CombineResourcePath(path, language))) return found;
    if (auto found = engine::Resources::Load<T>(path)) return found;
    LogMissing(path, false);
    return nullptr;
  }

  /// The same three tries in a bundle, each path prefixed with
  /// "assets/resources/"; found nowhere is an error line naming the prefixed path.
  template <class T>
  static std::shared_ptr<T> LoadFormAssetBundle(const QBAssetBundle& bundle, const std::string& path,
                                                std::optional<DeviceLanguage> language = std::nullopt) {
    if (!language) language = SystemDeviceLanguage();
    const std::string fullPath = kBundlePrefix + path;
    if (auto found = bundle.LoadAsset<T>(CombineResourcePath(fullPath, language, &bundle))) return found;
    if (auto found = bundle.LoadAsset<T>(fullPath)) return found;
    LogMissing(fullPath, true);
    return nullptr;
  }

  static constexpr const char* kBundlePrefix = "assets/resources/";

 private:
  /// The path tried for a language: folder + "res-" + code + "/" + name when
  /// anything exists there (in the bundle when one is given, else in the
  /// built-in resources), else folder + "res-en/" + name; no language: fullPath.
  static std::string CombineResourcePath(const std::string& fullPath, std::optional<DeviceLanguage> language,
                                         const QBAssetBundle* bundle = nullptr);
  static void LogMissing(const std::string& path, bool asError);
};

}  // namespace Quorbel::Util
