// The desktop's decoder: FFmpeg's, from the video module (ffmpeg/video_module.h),
// loaded on the preparing thread when the first clip opens and unloaded when
// the last decoder is gone.
#include "engine/video/default_backend.h"

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/video/desktop/desktop_media_playback.h"
#include "engine/video/ffmpeg/video_module.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Where the module may be: beside an installed program (bin/ -> lib/tidelet-play/), then where
// this build tree made it.
std::vector<std::string> ModuleCandidates() {
  std::vector<std::string> candidates;
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) candidates.push_back((program.parent_path() / TIDELET_VIDEO_MODULE_INSTALLED).lexically_normal().string());
  candidates.push_back(TIDELET_VIDEO_MODULE_BUILD_PATH);
  return candidates;
}

class VideoModule {
 public:
  using CreateFn = IVideoDecoder* (*)();

  /// The loaded module, loading it when no decoder holds it; nullptr with the reason.
  static std::shared_ptr<VideoModule> Acquire(std::string& error) {
    static std::mutex mutex;
    static std::weak_ptr<VideoModule> loaded;
    std::lock_guard lock(mutex);
    if (auto module = loaded.lock()) return module;
    std::string reasons;
    for (const std::string& path : ModuleCandidates()) {
      std::error_code ec;
      if (!fs::exists(path, ec)) continue;
      void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        reasons += std::string(reasons.empty() ? "" : "; ") + dlerror();
        continue;
      }
      auto create = reinterpret_cast<CreateFn>(dlsym(handle, kVideoModuleEntry));
      if (!create) {
        reasons += std::string(reasons.empty() ? "" : "; ") + path + " has no decoder";
        dlclose(handle);
        continue;
      }
      auto module = std::shared_ptr<VideoModule>(new VideoModule(handle, create));
      loaded = module;
      Log::Debug("video: decoder module loaded from " + path);
      return module;
    }
    error = "the video decoder module cannot be loaded" + (reasons.empty() ? std::string(" (not found)") : ": " + reasons);
    return nullptr;
  }

  ~VideoModule() { dlclose(handle_); }
  std::unique_ptr<IVideoDecoder> Create() const { return std::unique_ptr<IVideoDecoder>(create_()); }

 private:
  VideoModule(void* handle, CreateFn create) : handle_(handle), create_(create) {}
  void* handle_;
  CreateFn create_;
};

// Loads the module when it opens, and keeps it loaded for as long as the decoder lives.
class ModuleVideoDecoder : public IVideoDecoder {
 public:
  bool Open(const std::string& file, std::string* error) override {
    std::string reason;
    if (!decoder_) {
      module_ = VideoModule::Acquire(reason);
      if (module_) decoder_ = module_->Create();
    }
    if (!decoder_) {
      if (error) *error = reason.empty() ? "the video decoder module has no decoder" : reason;
      return false;
    }
    return decoder_->Open(file, error);
  }
  VideoInfo info() const override { return decoder_ ? decoder_->info() : VideoInfo{}; }
  std::vector<int16_t> DecodeAudio() override { return decoder_ ? decoder_->DecodeAudio() : std::vector<int16_t>{}; }
  bool FrameAt(double seconds, Image& out) override { return decoder_ && decoder_->FrameAt(seconds, out); }
  bool Seek(double seconds) override { return decoder_ && decoder_->Seek(seconds); }

 private:
  std::shared_ptr<VideoModule> module_;     // declared first: outlives the decoder it made
  std::unique_ptr<IVideoDecoder> decoder_;
};

}  // namespace

std::unique_ptr<IVideoDecoder> CreateDefaultVideoDecoder() { return std::make_unique<ModuleVideoDecoder>(); }
const char* DefaultVideoBackendName() { return "ffmpeg"; }

std::unique_ptr<IMediaPlayback> CreateDefaultMediaPlayback(MediaBackend::Host host) {
  return std::make_unique<DesktopMediaPlayback>(std::move(host));
}

}  // namespace engine
