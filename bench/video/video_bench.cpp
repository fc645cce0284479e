// The intro's decoding on the main thread: one picture of the 1560x720 clip
// decoded and turned into RGBA per frame at 60 frames a second, and what a
// player's preparation costs (open, the whole sound track, the first picture).
#include <benchmark/benchmark.h>

#include <memory>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/core/log.h"
#include "engine/render/render_device.h"
#include "engine/video/desktop/desktop_media_playback.h"
#include "engine/video/ffmpeg/ffmpeg_video_decoder.h"

namespace {

void BM_IntroFrameAt60fps(benchmark::State& state) {
  auto decoder = std::make_unique<engine::FfmpegVideoDecoder>();
  if (!decoder->Open(TIDELET_INTRO_CLIP, nullptr)) {
    state.SkipWithError("no intro clip");
    return;
  }
  engine::Image picture;
  double at = 0;
  int64_t pictures = 0;
  for (auto _ : state) {
    pictures += decoder->FrameAt(at, picture);
    at += 1.0 / 60;
    if (at > decoder->info().duration) {
      state.PauseTiming();
      decoder = std::make_unique<engine::FfmpegVideoDecoder>();
      decoder->Open(TIDELET_INTRO_CLIP, nullptr);
      at = 0;
      state.ResumeTiming();
    }
  }
  state.counters["pictures"] = benchmark::Counter(static_cast<double>(pictures));
}
BENCHMARK(BM_IntroFrameAt60fps)->Unit(benchmark::kMillisecond);

void BM_IntroPrepare(benchmark::State& state) {
  for (auto _ : state) {
    engine::FfmpegVideoDecoder decoder;
    decoder.Open(TIDELET_INTRO_CLIP, nullptr);
    benchmark::DoNotOptimize(decoder.DecodeAudio());
    engine::Image first;
    decoder.FrameAt(0, first);
  }
}
BENCHMARK(BM_IntroPrepare)->Unit(benchmark::kMillisecond);

// The video player screen's work per picture of a downloaded 1280x720
// video: the media player's desktop backend decodes the next picture and
// turns it into RGBA, and the picture goes up to a texture of the headless
// software renderer. One picture per iteration (the clip is 30 a second).
// Run pinned to one core for the one-core figure:
//   taskset -c 0 build/bench/video/bench_video --benchmark_filter=Media
void BM_Media720pPictureDecodedAndShown(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  engine::Log::SetConsole(false);
  engine::DeviceOptions options;
  options.headless = true;
  auto device = engine::RenderDevice::Create(options);
  auto open = [] {
    auto playback = std::make_unique<engine::DesktopMediaPlayback>(engine::MediaBackend::Host{});
    playback->Open(TIDELET_ZONE_VIDEO);
    engine::Image first;
    for (int i = 0; i < 5000 && !playback->canPlay() && playback->error().empty(); ++i) {
      playback->Advance(0, first);  // the file opens on a thread of its own
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    playback->Play();
    return playback;
  };
  auto playback = open();
  if (!playback->canPlay()) {
    state.SkipWithError("no zone video");
    return;
  }
  engine::Image picture;
  playback->Advance(0, picture);
  auto texture = device ? device->CreateTexture(picture) : nullptr;
  int64_t shown = 0;
  for (auto _ : state) {
    if (playback->Advance(1.0 / 30, picture)) {
      if (texture) texture->Update(picture);
      ++shown;
    }
    if (playback->isFinished()) {
      state.PauseTiming();
      playback = open();
      state.ResumeTiming();
    }
  }
  state.counters["shown"] = benchmark::Counter(static_cast<double>(shown));
  state.counters["width"] = picture.width;
}
BENCHMARK(BM_Media720pPictureDecodedAndShown)->Unit(benchmark::kMillisecond);

}  // namespace
