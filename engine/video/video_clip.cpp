/*
 * Stores a clip's path with a display name, and registers a loader that creates clips without
 * opening them.
 */
#include "engine/video/video_clip.h"

#include <filesystem>

#include "engine/data/resources.h"

namespace engine {

VideoClip::VideoClip(std::string file) : file_(std::move(file)) {
  std::string name = std::filesystem::path(file_).filename().string();
  // Cuts at the first dot, so "intro.v2.mp4" becomes "intro"; a name without a dot stays whole.
  name_ = name.substr(0, name.find('.'));
}

void VideoClip::RegisterLoader() {
  Resources::RegisterLoader<VideoClip>({".mp4", ".webm"}, [](const std::string& file) {
    return std::make_shared<VideoClip>(file);
  });
}

}  // namespace engine
