// Saving pictures on a desktop: as files in the user's pictures folder, in a
// folder per album. The folder is TIDELET_PICTURES_DIR when set; otherwise
// headless runs use "Pictures" in the data folder (a test run must not fill
// the user's pictures), and windowed runs the XDG pictures folder (asked from
// xdg-user-dir without a shell), else ~/Pictures. Album and file names pass
// SanitiseGalleryName, and the final path is checked to lie inside the folder.
#pragma once

#include <string>

#include "engine/platform/gallery.h"

namespace engine {

class DesktopGallery : public IGallery {
 public:
  /// `picturesDir` empty: found as described above, on the first save.
  DesktopGallery(std::string picturesDir, bool headless, std::string dataDir);

  void SaveImage(const Image& image, const std::string& album, const std::string& fileName, Done done) override;
  void SaveEncoded(std::vector<uint8_t> bytes, const std::string& album, const std::string& fileName,
                   Done done) override;

  /// The folder pictures go to (found now when it was not yet).
  const std::string& PicturesDir();
  /// The XDG pictures folder of the user, else ~/Pictures; empty without a home.
  static std::string UserPicturesDir();

 private:
  /// Writes the file; the path written, or empty (logged) on refusal or failure.
  std::string Write(const std::vector<uint8_t>& bytes, const std::string& album, const std::string& fileName);

  std::string picturesDir_;
  bool headless_;
  std::string dataDir_;
};

}  // namespace engine
