/*
 * Stores pictures in memory and reports the result through Platform's queue instead of inside the
 * call. SaveImage encodes to PNG and hands over to SaveEncoded.
 */
#include "engine/platform/fake/fake_gallery.h"

#include "engine/platform/platform.h"

namespace engine {

void FakeGallery::SaveImage(const Image& image, const std::string& album, const std::string& fileName, Done done) {
  std::vector<uint8_t> png;
  // Empty bytes carry an encoding failure on to SaveEncoded, which then reports it.
  if (!EncodePngMemory(image, png)) png.clear();
  SaveEncoded(std::move(png), album, fileName, std::move(done));
}

void FakeGallery::SaveEncoded(std::vector<uint8_t> bytes, const std::string& album, const std::string& fileName,
                              Done done) {
  auto safeAlbum = SanitiseGalleryName(album);
  auto safeFile = SanitiseGalleryName(fileName);
  std::string path;
  if (!failing_ && safeAlbum && safeFile && !bytes.empty()) {
    path = "gallery/" + *safeAlbum + "/" + *safeFile;
    saved_.push_back({*safeAlbum, *safeFile, path, std::move(bytes)});
  }
  // An empty path marks failure, so `done` gets false and "".
  Platform::Queue().Post([done = std::move(done), path] {
    if (done) done(!path.empty(), path);
  });
}

}  // namespace engine
