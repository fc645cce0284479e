/*
 * Saves pictures as files in an album folder below a pictures folder that is chosen on first use.
 * An image is encoded as PNG and then takes the same route as bytes that arrive already encoded:
 * check the format, clean the names, make the folder, find a free name, write atomically. An empty
 * path means failure all along this route, and the outcome is posted to the platform queue for the
 * callback.
 */
#include "engine/platform/desktop/desktop_gallery.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/platform/desktop/child_process.h"
#include "engine/platform/platform.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

// Only the first eight bytes are compared, so this tells the format apart but does not prove that
// the picture can be decoded.
bool IsPng(const std::vector<uint8_t>& b) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return b.size() >= 8 && std::equal(sig, sig + 8, b.begin());
}
bool IsJpeg(const std::vector<uint8_t>& b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

// Whether `path` lies inside `root`, by their written form (both made absolute and normal).
bool Inside(const fs::path& root, const fs::path& path) {
  fs::path r = fs::absolute(root).lexically_normal();
  fs::path p = fs::absolute(path).lexically_normal();
  // For a root of /p, the path /p/a/x.png gives a/x.png and passes, while /q/x.png gives
  // ../q/x.png and is refused. An empty result means that no relative form exists.
  fs::path rel = p.lexically_relative(r);
  return !rel.empty() && *rel.begin() != ".." && rel.is_relative();
}

// "name.png", "name (2).png", ... : a save never replaces an earlier picture.
fs::path FreeName(const fs::path& folder, const std::string& fileName) {
  fs::path first = folder / fileName;
  std::error_code ec;
  if (!fs::exists(first, ec)) return first;
  fs::path stem = fs::path(fileName).stem(), ext = fs::path(fileName).extension();
  // Tries the numbers 2 to 999; if all are taken the result is an empty path, which the caller
  // reports as a failure.
  for (int i = 2; i < 1000; ++i) {
    fs::path candidate = folder / (stem.string() + " (" + std::to_string(i) + ")" + ext.string());
    if (!fs::exists(candidate, ec)) return candidate;
  }
  return {};
}
}  // namespace

DesktopGallery::DesktopGallery(std::string picturesDir, bool headless, std::string dataDir)
    : picturesDir_(std::move(picturesDir)), headless_(headless), dataDir_(std::move(dataDir)) {}

std::string DesktopGallery::UserPicturesDir() {
  const char* home = std::getenv("HOME");
  std::string homeDir = home && *home ? home : "";
  ProcessOutput out = RunProgram({"xdg-user-dir", "PICTURES"}, std::chrono::milliseconds(2000));
  // A missing tool, a timeout or an error status all fall through to the Pictures folder under
  // HOME, and without HOME to an empty string.
  if (out.started && !out.timedOut && out.exitCode == 0) {
    std::string dir = out.out;
    while (!dir.empty() && (dir.back() == '\n' || dir.back() == '\r')) dir.pop_back();
    // Without a configured folder xdg-user-dir answers the home folder itself.
    if (!dir.empty() && dir[0] == '/' && fs::path(dir).lexically_normal() != fs::path(homeDir).lexically_normal())
      return dir;
  }
  return homeDir.empty() ? std::string{} : (fs::path(homeDir) / "Pictures").string();
}

// The first answer is kept, so later changes to the environment have no effect. The order is the
// folder given at construction, the environment variable, the user's own folder, then the data
// folder; a headless run skips the user's folder and does not start the lookup program.
const std::string& DesktopGallery::PicturesDir() {
  if (!picturesDir_.empty()) return picturesDir_;
  if (const char* env = std::getenv("TIDELET_PICTURES_DIR"); env && *env) picturesDir_ = env;
  else if (!headless_) picturesDir_ = UserPicturesDir();
  if (picturesDir_.empty()) picturesDir_ = (fs::path(dataDir_) / "Pictures").string();
  return picturesDir_;
}

void DesktopGallery::SaveImage(const Image& image, const std::string& album, const std::string& fileName, Done done) {
  std::vector<uint8_t> png;
  std::string error;
  if (!EncodePngMemory(image, png, &error)) {
    Log::Error("gallery: the picture cannot be encoded: " + error);
    // A failed encoding reports through the queue as well, so the callback arrives by the same way
    // whatever the outcome.
    Platform::Queue().Post([done = std::move(done)] {
      if (done) done(false, "");
    });
    return;
  }
  SaveEncoded(std::move(png), album, fileName, std::move(done));
}

void DesktopGallery::SaveEncoded(std::vector<uint8_t> bytes, const std::string& album, const std::string& fileName,
                                 Done done) {
  // The file is written during this call, on the caller's thread; only the callback goes through
  // the queue, with a copy of the path.
  std::string path = Write(bytes, album, fileName);
  Platform::Queue().Post([done = std::move(done), path] {
    if (done) done(!path.empty(), path);
  });
}

std::string DesktopGallery::Write(const std::vector<uint8_t>& bytes, const std::string& album,
                                  const std::string& fileName) {
  if (!IsPng(bytes) && !IsJpeg(bytes)) {
    Log::Error("gallery: the bytes are neither PNG nor JPEG; nothing saved");
    return {};
  }
  auto safeAlbum = SanitiseGalleryName(album);
  auto safeFile = SanitiseGalleryName(fileName);
  if (!safeAlbum || !safeFile) {
    Log::Error(std::string("gallery: refused ") + (!safeAlbum ? "album" : "file") + " name; nothing saved");
    return {};
  }
  std::string name = *safeFile;
  // The format decides the ending only when the name has none: JPEG bytes named "shot" become
  // "shot.jpg", while a name that already has an extension keeps it.
  if (fs::path(name).extension().empty()) name += IsPng(bytes) ? ".png" : ".jpg";

  fs::path root = PicturesDir();
  fs::path folder = root / *safeAlbum;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    Log::Error("gallery: cannot make " + folder.string() + ": " + ec.message());
    return {};
  }
  fs::path target = FreeName(folder, name);
  // The containment check looks at the final path, after album, name and number are joined, so it
  // has to stay directly before the write.
  if (target.empty() || !Inside(root, target)) {
    Log::Error("gallery: no place for " + name + " in " + folder.string());
    return {};
  }
  if (FileResult written = FileIO::WriteAtomic(target.string(), bytes); !written) {
    Log::Error("gallery: " + written.error);
    return {};
  }
  Log::Info("gallery: saved " + target.string());
  return target.string();
}

}  // namespace engine
