// The gallery of tests: pictures are kept in memory under their sanitised
// album and file names; a test can make saving fail.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/gallery.h"

namespace engine {

struct SavedPicture {
  std::string album;
  std::string fileName;
  std::string path;             ///< "gallery/<album>/<file>"
  std::vector<uint8_t> bytes;   ///< as handed over, or PNG of the Image
};

class FakeGallery : public IGallery {
 public:
  void SaveImage(const Image& image, const std::string& album, const std::string& fileName, Done done) override;
  void SaveEncoded(std::vector<uint8_t> bytes, const std::string& album, const std::string& fileName,
                   Done done) override;

  const std::vector<SavedPicture>& saved() const { return saved_; }
  void SetFailing(bool failing) { failing_ = failing; }

 private:
  std::vector<SavedPicture> saved_;
  bool failing_ = false;
};

}  // namespace engine
