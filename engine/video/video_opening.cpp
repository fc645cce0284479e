#include "engine/video/video_opening.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/video/video_decoder.h"

namespace engine {

// What the opening thread fills in. The thread owns a share of it, so an
// opening dropped meanwhile leaves nothing dangling.
struct VideoOpening::Job {
  std::atomic<bool> done{false};
  std::string file;
  std::unique_ptr<IVideoDecoder> decoder;  // made on the main thread, where the backend is chosen
  Opened opened;

  void Run() {
    if (decoder->Open(file, &opened.error)) {
      opened.pcm = decoder->DecodeAudio();
      decoder->FrameAt(0, opened.first);
      opened.decoder = std::move(decoder);
    }
    done = true;
  }
};

VideoOpening::~VideoOpening() = default;

std::unique_ptr<VideoOpening> VideoOpening::Start(const std::string& file, const std::string& who) {
  std::unique_ptr<VideoOpening> opening(new VideoOpening());
  auto job = std::make_shared<Job>();
  job->file = file;
  job->decoder = VideoBackend::Create();
  opening->job_ = job;
  opening->handover_ = Handover::Begin("video");
  if (Application::isHeadless()) {
    job->Run();
    return opening;
  }
  try {
    std::thread([job] { job->Run(); }).detach();
  } catch (const std::system_error& e) {
    Log::Warning(who + ": opening on the main thread: " + e.what());
    job->Run();
  }
  return opening;
}

std::optional<VideoOpening::Opened> VideoOpening::Take() {
  if (!job_ || !Handover::Take(handover_, [job = job_] { return job->done.load(); })) return std::nullopt;
  std::shared_ptr<Job> job = std::move(job_);
  return std::move(job->opened);
}

}  // namespace engine
