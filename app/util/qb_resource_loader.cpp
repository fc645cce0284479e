/*
 * Indexes a bundle folder by resource key, reads entries as a requested type and builds
 * language-specific paths. Refresh() takes a snapshot of the folder, so later file changes stay
 * unseen until it runs again. LoadAny() combines that index with a table of formats shared by all
 * bundles. CombineResourcePath() probes the same index when it is given a bundle.
 */
#include "app/util/qb_resource_loader.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "app/util/qb_language_manager.h"
#include "engine/core/log.h"
#include "engine/data/template.h"
#include "engine/render/scene/sprite.h"

namespace Quorbel::Util {
namespace fs = std::filesystem;
namespace {

// Bundle paths follow the built-in resources' rules.
std::string Key(std::string_view path) { return engine::Resources::PathKey(path); }
std::string StemKey(const fs::path& relative) { return engine::Resources::FileKey(relative.generic_string()); }
bool HasExtension(const std::string& file, const std::vector<std::string>& extensions) {
  return engine::Resources::HasExtension(file, extensions);
}

struct Format {
  std::vector<std::string> extensions;
  QBAssetBundle::AnyReader read;
};

// A function-local static exists from its first use, so registration during static initialisation
// works in whatever order it happens.
std::map<std::type_index, Format>& Formats() {
  static std::map<std::type_index, Format> formats;
  return formats;
}

template <class T>
void RegisterDefaultFormat(std::vector<std::string> extensions, std::shared_ptr<T> (*read)(const std::string&)) {
  // A format its owner registered first is kept.
  Formats().try_emplace(std::type_index(typeid(T)),
                        Format{std::move(extensions), [read](const std::string& file) -> std::shared_ptr<void> {
                                 // The conversion to shared_ptr<void> keeps T's deleter; only the
                                 // table's key still tells the type.
                                 return read(file);
                               }});
}

void RegisterBuiltInFormats() {
  // Runs at the first LoadAny(). A format registered before that is kept, and one registered later
  // replaces the default, so the owner's wins either way.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterDefaultFormat<engine::Template>({".json"}, &engine::Template::FromFile);
    RegisterDefaultFormat<engine::Sprite>({".png", ".jpg", ".jpeg"}, &engine::Sprite::FromFile);
  });
}

}  // namespace

QBAssetBundle::QBAssetBundle(fs::path folder) : folder_(std::move(folder)) { Refresh(); }

void QBAssetBundle::Refresh() {
  files_.clear();
  std::error_code ec;
  // A missing folder gives an empty index, not an error.
  if (!fs::is_directory(folder_, ec)) return;
  // Links are not followed, so nothing outside the folder is indexed.
  for (auto it = fs::recursive_directory_iterator(folder_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    files_[StemKey(fs::relative(it->path(), folder_, ec))].push_back(it->path().string());
  }
  // Directory order is unspecified; sorting makes the pick repeatable. If x.jpg and x.png share a
  // key, a Sprite is read from x.jpg.
  for (auto& [key, files] : files_) std::sort(files.begin(), files.end());
}

bool QBAssetBundle::Contains(std::string_view path) const { return files_.count(Key(path)) > 0; }

std::shared_ptr<void> QBAssetBundle::LoadAny(std::type_index type, std::string_view path) const {
  RegisterBuiltInFormats();
  auto format = Formats().find(type);
  if (format == Formats().end()) {
    engine::Log::Error("QBAssetBundle: no format for the type asked for '" + std::string(path) + "'");
    return nullptr;
  }
  auto hit = files_.find(Key(path));
  // A miss is not logged here, unlike an unknown type or an unreadable file.
  if (hit == files_.end()) return nullptr;
  for (const std::string& file : hit->second) {
    if (!HasExtension(file, format->second.extensions)) continue;
    // The first file with a fitting extension decides; if it cannot be read, later ones are not
    // tried.
    if (auto loaded = format->second.read(file)) return loaded;
    engine::Log::Error("QBAssetBundle: '" + file + "' could not be read");
    return nullptr;
  }
  return nullptr;
}

void QBAssetBundle::RegisterAny(std::type_index type, std::vector<std::string> extensions, AnyReader read) {
  Formats()[type] = Format{std::move(extensions), std::move(read)};
}

std::string QBResourceLoader::CombineResourcePath(const std::string& fullPath, std::optional<DeviceLanguage> language,
                                                  const QBAssetBundle* bundle) {
  // "a/b/pic" splits into "a/b/" and "pic", so the fallback becomes "a/b/res-en/pic"; without a
  // slash, "pic" becomes "res-en/pic".
  size_t slash = fullPath.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
  if (!language) return folder + name;

  std::string candidate = folder + "res-" + QBLanguageManager::GetLanguageCode(*language) + "/" + name;
  // The probe asks the place the load reads from: a bundle's own language
  // folders would never be chosen if the built-in resources were asked.
  bool exists = bundle ? bundle->Contains(candidate) : engine::Resources::Exists(candidate);
  // The English path is not probed, so the result may name nothing that exists.
  return exists ? candidate : folder + "res-" + "en" + "/" + name;
}

// The Korean text says that the path does not exist; asError only picks the log level.
void QBResourceLoader::LogMissing(const std::string& path, bool asError) {
  std::string line = engine::Format("{0} 이(가) 존재하지 않습니다.", {path});
  if (asError)
    engine::Log::Error(line);
  else
    engine::Log::Info(line);
}

}  // namespace Quorbel::Util
