// The intro's decoding on the main thread: one picture of the 1560x720 clip
// decoded and turned into RGBA per frame at 60 frames a second, and what a
// player's preparation costs (open, the whole sound track, the first picture).
#include <benchmark/benchmark.h>

#include <memory>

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

}  // namespace
