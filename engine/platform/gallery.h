// Saving a picture where the user keeps photos (the gallery), in an album.
// Album and file names come from the app's texts and may come from elsewhere
// later, so they are checked here: a name never leads out of the pictures folder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/image.h"

namespace engine {

class IGallery {
 public:
  /// Called once on a later frame: whether the picture was saved and where.
  using Done = std::function<void(bool ok, std::string path)>;

  virtual ~IGallery() = default;
  /// Encodes the picture as PNG and saves it as album/fileName.
  virtual void SaveImage(const Image& image, const std::string& album, const std::string& fileName, Done done) = 0;
  /// Saves already encoded PNG or JPEG bytes as album/fileName (kept as they are:
  /// the name's extension is the caller's business).
  virtual void SaveEncoded(std::vector<uint8_t> bytes, const std::string& album, const std::string& fileName,
                           Done done) = 0;
};

/// A name that is safe as one folder or file name inside the pictures folder, or
/// nullopt when it must be refused: empty, ".", "..", a "/" or "\\", a control
/// character or invalid UTF-8. Kept names have the characters other systems
/// refuse (: * ? " < > |) replaced by "_", surrounding spaces and trailing dots
/// removed, a leading dot made "_", and are cut to at most 200 bytes.
std::optional<std::string> SanitiseGalleryName(std::string_view name);

}  // namespace engine
