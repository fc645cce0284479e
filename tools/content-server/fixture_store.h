// Where the content server finds what it serves: hand-written fixtures (the
// records, as templates) first, then the files generated at build time
// (videos, pictures). A URL path never reaches outside those two folders.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

class FixtureStore {
 public:
  FixtureStore(std::filesystem::path fixtures, std::filesystem::path files);

  /// The regular file a URL path ("/cdn/videos/101.mp4") names, or nullopt
  /// when there is none or the path has empty, "." or ".." segments, or
  /// would leave its folder through a link.
  std::optional<std::filesystem::path> Find(std::string_view urlPath) const;

  /// Fills "{{base}}", "{{app_id}}" and "{{size:PATH}}" (the byte size of
  /// the file Find("/PATH") gives, 0 when there is none). Other text stays.
  std::string Render(std::string_view text, const std::string& base, const std::string& appId) const;

  /// Records are templates; videos and pictures are served as they are.
  static bool IsTemplate(const std::filesystem::path& file);
  static std::string ContentType(const std::filesystem::path& file);

  const std::filesystem::path& fixtures() const { return fixtures_; }
  const std::filesystem::path& files() const { return files_; }

 private:
  std::filesystem::path fixtures_;
  std::filesystem::path files_;
};

}  // namespace tools
