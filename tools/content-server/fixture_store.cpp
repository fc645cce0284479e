/*
 * Maps URL paths to files under two root folders and fills placeholders in text files. Find turns
 * the URL path into a checked relative path, tries each root in turn and confirms that the file
 * really lies inside that root. Render uses the same lookup for its size placeholders, so they
 * follow the same rules as a request.
 */
#include "fixture_store.h"

#include <algorithm>
#include <iostream>
#include <system_error>

namespace tools {
namespace fs = std::filesystem;
namespace {

// The relative path of a URL path, or "" when a segment is not a plain name.
fs::path SafeRelative(std::string_view urlPath) {
  if (urlPath.empty() || urlPath.front() != '/') return {};
  urlPath.remove_prefix(1);
  fs::path relative;
  while (true) {
    const std::size_t slash = urlPath.find('/');
    const std::string_view segment = urlPath.substr(0, slash);
    // An empty segment also rules out "/", "//" and a trailing slash. The explicit length 2 keeps
    // the NUL in the search set; a plain literal would end before it.
    if (segment.empty() || segment == "." || segment == ".." ||
        segment.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
      return {};
    }
    relative /= std::string(segment);
    if (slash == std::string_view::npos) break;
    urlPath.remove_prefix(slash + 1);
  }
  return relative;
}

// Both paths are resolved first, so a symlink that leads out of the root fails. Comparing whole
// components keeps "/srv/files2/a" from counting as inside "/srv/files".
bool Inside(const fs::path& root, const fs::path& file) {
  std::error_code ec;
  const fs::path base = fs::canonical(root, ec);
  if (ec) return false;
  const fs::path real = fs::canonical(file, ec);
  if (ec) return false;
  auto [rootEnd, fileIt] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
  return rootEnd == base.end();
}

}  // namespace

FixtureStore::FixtureStore(fs::path fixtures, fs::path files) : fixtures_(std::move(fixtures)), files_(std::move(files)) {}

std::optional<fs::path> FixtureStore::Find(std::string_view urlPath) const {
  const fs::path relative = SafeRelative(urlPath);
  if (relative.empty()) return std::nullopt;
  for (const fs::path& root : {fixtures_, files_}) {
    // An empty root would make the candidate relative to the working directory.
    if (root.empty()) continue;
    const fs::path candidate = root / relative;
    std::error_code ec;
    // The first root with a match wins, so a fixture hides a file of the same path in files_. The
    // unresolved path is returned, so its extension is the one in the URL.
    if (fs::is_regular_file(candidate, ec) && Inside(root, candidate)) return candidate;
  }
  return std::nullopt;
}

std::string FixtureStore::Render(std::string_view text, const std::string& base, const std::string& appId) const {
  std::string out;
  out.reserve(text.size() + 256);
  std::size_t at = 0;
  while (true) {
    const std::size_t open = text.find("{{", at);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find("}}", open + 2);
    // An unclosed "{{" ends the loop, and the final append copies it and the rest unchanged.
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    const std::string_view name = text.substr(open + 2, close - open - 2);
    if (name == "base") {
      out.append(base);
    } else if (name == "app_id") {
      out.append(appId);
    } else if (name.rfind("size:", 0) == 0) {
      std::uintmax_t size = 0;
      // "{{size:videos/a.mp4}}" looks up "/videos/a.mp4"; when nothing is found, 0 is written so
      // the number's place is still filled.
      if (std::optional<fs::path> file = Find("/" + std::string(name.substr(5)))) {
        std::error_code ec;
        size = fs::file_size(*file, ec);
        if (ec) size = 0;
      } else {
        std::cerr << "content server: no file for {{" << name << "}}\n";
      }
      out.append(std::to_string(size));
    } else {
      out.append(text.substr(open, close + 2 - open));
    }
    // Moving past the closing braces means inserted text is not scanned for placeholders again.
    at = close + 2;
  }
  out.append(text.substr(at));
  return out;
}

// The match is case-sensitive: ".JSON" is no template.
bool FixtureStore::IsTemplate(const fs::path& file) {
  const std::string ext = file.extension().string();
  return ext == ".json" || ext == ".html" || ext == ".txt";
}

std::string FixtureStore::ContentType(const fs::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".json") return "application/json; charset=utf-8";
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  if (ext == ".mp4") return "video/mp4";
  if (ext == ".webm") return "video/webm";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  return "application/octet-stream";
}

}  // namespace tools
