// A video file among the built-in resources ("Intro/Videos/Landscape/1560x720"
// is Intro/Videos/Landscape/1560x720.mp4 under an asset folder). The clip is
// only the file's place: a player opens and decodes it when it prepares.
#pragma once

#include <memory>
#include <string>

namespace engine {

class VideoClip {
 public:
  explicit VideoClip(std::string file);

  /// The file on disk.
  const std::string& file() const { return file_; }
  /// The file name without folder and extension.
  const std::string& name() const { return name_; }

  /// Makes Resources::Load<VideoClip> find ".mp4" and ".webm" files.
  static void RegisterLoader();

 private:
  std::string file_;
  std::string name_;
};

}  // namespace engine
