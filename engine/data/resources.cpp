/*
 * Finds files under a list of root folders by a path without case or extension, and loads them
 * through loaders registered by type. A look-up walks the roots once to build an index from key to
 * files; LoadAny then picks a file whose extension the loader accepts and caches the result by
 * type and key. All of it shares one state object. Changing the roots or calling Refresh marks the
 * index stale, and the next look-up rebuilds it.
 */
#include "engine/data/resources.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "engine/core/class_state.h"
#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Paths are looked up without case, as authored resource paths mix cases
// ("Sound/Common/mover", "PolicyScene/Prefabs/PolicyCanvas").
std::string Key(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  // "/Sound/Common/" and "sound/common" both end up as "sound/common".
  return Lower(path);
}

struct Loader {
  std::vector<std::string> extensions;
  Resources::AnyLoader load;
};

// The type is part of the key, so one path can be cached once for each type it is loaded as.
struct CacheKey {
  std::type_index type;
  std::string path;
  bool operator<(const CacheKey& o) const { return type != o.type ? type < o.type : path < o.path; }
};

struct ResourceState {
  std::vector<ResourceRoot> roots;
  // key (path without extension, lower case) -> files, in root order
  std::unordered_map<std::string, std::vector<std::string>> files;
  std::unordered_map<std::string, bool> folders;
  std::map<std::type_index, Loader> loaders;
  std::map<CacheKey, std::shared_ptr<void>> cache;
  // The folders are walked at the first look-up, not when they are named: naming happens before
  // the window opens, and a walk of every asset must not keep the window from showing.
  bool indexed = false;
};

// Built at first use, so loaders can be registered during static initialisation whatever the order
// of the source files.
ResourceState& R() {
  static ResourceState state;
  return state;
}

std::string StemKey(const fs::path& relative) {
  std::string rel = relative.generic_string();
  std::string name = relative.filename().string();
  size_t dot = name.find('.');
  // Cuts at the first dot of the file name, not the last: for "ui/name.sprite.json" that is 19 -
  // (16 - 4) = 7 characters, "ui/name". Dots in folder names do not count, and a name that starts
  // with a dot is kept whole.
  if (dot != std::string::npos && dot > 0) rel = rel.substr(0, rel.size() - (name.size() - dot));
  return Key(rel);
}

void Index() {
  ResourceState& s = R();
  s.indexed = true;
  s.files.clear();
  s.folders.clear();
  for (const ResourceRoot& root : s.roots) {
    std::error_code ec;
    // A root that does not exist is passed over without a message.
    if (!fs::is_directory(root.folder, ec)) continue;
    const fs::path at(root.at);
    for (auto it = fs::recursive_directory_iterator(root.folder, fs::directory_options::follow_directory_symlink, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      // root.at is put in front of the path: "a/b.png" in a root placed at "ui" gets the key
      // "ui/a/b".
      fs::path rel = at / fs::relative(it->path(), root.folder, ec);
      if (it->is_directory(ec)) {
        s.folders[Key(rel.generic_string())] = true;
        continue;
      }
      // One key can hold several files, such as "icon.png" and "icon.json". Those of earlier roots
      // come first, which lets an earlier root override a later one in FindFile.
      s.files[StemKey(rel)].push_back(it->path().string());
    }
  }
}

// The state with the folders walked.
ResourceState& Indexed() {
  ResourceState& s = R();
  if (!s.indexed) Index();
  return s;
}

bool HasExtension(const std::string& file, const std::vector<std::string>& extensions) {
  std::string lower = Lower(file);
  for (const auto& ext : extensions)
    if (lower.size() > ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), Lower(ext)) == 0) {
      // "name.png" matches ".png", but "name.sprite.json" must not match ".json" of "name".
      std::string base = fs::path(file).filename().string();
      // The first dot must be where the extension starts: for "name.sprite.json" it is at 4, while
      // 16 - 5 = 11 rules out ".json" and 16 - 12 = 4 accepts ".sprite.json". Extensions therefore
      // need their leading dot.
      if (base.find('.') == base.size() - ext.size()) return true;
    }
  return false;
}

}  // namespace

std::string Resources::PathKey(std::string_view path) { return Key(path); }
std::string Resources::FileKey(std::string_view relativeFile) { return StemKey(fs::path(relativeFile)); }
bool Resources::HasExtension(std::string_view file, const std::vector<std::string>& extensions) {
  // Qualified, since the plain name would find this member and call it again.
  return engine::HasExtension(std::string(file), extensions);
}

void Resources::SetRoots(std::vector<ResourceRoot> roots) {
  R().roots = std::move(roots);
  // The same key may name another file under the new roots, so cached results cannot stay. Holders
  // of a loaded resource keep theirs.
  R().cache.clear();
  R().indexed = false;
}

const std::vector<ResourceRoot>& Resources::Roots() { return R().roots; }

std::string Resources::ResourcePathOf(const std::string& file) {
  std::error_code ec;
  const fs::path abs = fs::weakly_canonical(file, ec);
  for (const ResourceRoot& root : R().roots) {
    const fs::path rel = abs.lexically_relative(fs::weakly_canonical(root.folder, ec));
    // A relative path starting with ".." lies outside the root. The first root that contains the
    // file wins, and the result keeps its case and extension, unlike a key.
    if (!rel.empty() && *rel.begin() != "..") return (fs::path(root.at) / rel).generic_string();
  }
  return {};
}

// Only the index is renewed: a resource already in the cache is still returned from there without
// looking at its file.
void Resources::Refresh() { R().indexed = false; }

bool Resources::Exists(std::string_view path) {
  std::string key = Key(path);
  return Indexed().files.count(key) > 0;
}

std::string Resources::FindFile(std::string_view path, const std::vector<std::string>& extensions) {
  ResourceState& s = Indexed();
  auto it = s.files.find(Key(path));
  if (it == s.files.end()) return {};
  // The order of the files decides, not the order of the extensions.
  for (const std::string& file : it->second)
    if (HasExtension(file, extensions)) return file;
  return {};
}

std::shared_ptr<void> Resources::LoadAny(std::type_index type, std::string_view path) {
  ResourceState& s = R();
  CacheKey key{type, Key(path)};
  // A hit returns before the index is needed, so it never causes a folder walk.
  if (auto hit = s.cache.find(key); hit != s.cache.end()) return hit->second;
  auto loader = s.loaders.find(type);
  if (loader == s.loaders.end()) {
    Log::Error("Resources: no loader for the type asked for '" + std::string(path) + "'");
    return nullptr;
  }
  std::string file = FindFile(path, loader->second.extensions);
  if (file.empty()) {
    Log::Debug("Resources: nothing at '" + std::string(path) + "'");
    return nullptr;
  }
  std::shared_ptr<void> loaded = loader->second.load(file);
  if (!loaded) {
    Log::Error("Resources: '" + file + "' could not be read");
    return nullptr;
  }
  // Only successes are cached; a missing or unreadable file is tried again at the next call.
  s.cache.emplace(key, loaded);
  return loaded;
}

void Resources::RegisterAny(std::type_index type, std::vector<std::string> extensions, AnyLoader load) {
  R().loaders[type] = Loader{std::move(extensions), std::move(load)};
}

int Resources::UnloadUnusedAssets() {
  int released = 0;
  auto& cache = R().cache;
  for (auto it = cache.begin(); it != cache.end();) {
    // A count of 1 means the cache is the only owner. A resource held by another cached one may be
    // visited before its holder is released, and then stays until a later call.
    if (it->second.use_count() == 1) {
      it = cache.erase(it);
      ++released;
    } else {
      ++it;
    }
  }
  return released;
}

size_t Resources::CachedCount() { return R().cache.size(); }

// Registered loaders stay, but look-ups find nothing until SetRoots names folders again.
void Resources::Clear() {
  R().cache.clear();
  R().files.clear();
  R().folders.clear();
  R().roots.clear();
  R().indexed = false;
}

}  // namespace engine
