// The audio work the app does on the main thread: decoding a clip when a
// scene loads it (the menu music is the largest), and the mixer's per-frame
// step with many voices, as when an activity's effects pile up.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/null/null_mixer.h"
#include "engine/core/log.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Decode(benchmark::State& state, const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFile(path);
  if (bytes.empty()) {
    state.SkipWithError(("missing " + path).c_str());
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    std::string error;
    auto clip = engine::AudioClip::Decode(bytes, "clip", &error);
    benchmark::DoNotOptimize(clip);
    seconds = clip ? clip->length() : 0;
  }
  state.counters["audio_s"] = seconds;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The menu music as built (Ogg Vorbis, decoded whole here; the app streams it).
void BM_DecodeMenuMusicOgg(benchmark::State& state) {
  Decode(state, std::string(TIDELET_BUILD_ASSETS_DIR) + "/_common/sounds/bgm_main.ogg");
}
BENCHMARK(BM_DecodeMenuMusicOgg)->Unit(benchmark::kMillisecond);

// A mono effect that needs widening to stereo.
void BM_DecodeEffectWav(benchmark::State& state) {
  Decode(state, std::string(TIDELET_BUILD_ASSETS_DIR) + "/_common/sounds/button.wav");
}
BENCHMARK(BM_DecodeEffectWav)->Unit(benchmark::kMicrosecond);

// The longest voice line (Ogg Vorbis, mono, 1.25 s), decoded whole when a card or bubble says it.
void BM_DecodeVoiceLineOgg(benchmark::State& state) {
  Decode(state, std::string(TIDELET_BUILD_ASSETS_DIR) + "/gamescenes/games/cardflip/sounds/res-ja/seahorse.ogg");
}
BENCHMARK(BM_DecodeVoiceLineOgg)->Unit(benchmark::kMicrosecond);

// Ogg Vorbis at 48 kHz: decoding plus resampling.
void BM_DecodeOggResampled(benchmark::State& state) {
  Decode(state, std::string(TIDELET_AUDIO_FIXTURES) + "/chord_stereo_48k.ogg");
}
BENCHMARK(BM_DecodeOggResampled)->Unit(benchmark::kMicrosecond);

// One frame's Advance with N voices playing.
void BM_NullMixerFrame(benchmark::State& state) {
  engine::Log::SetConsole(false);
  engine::NullMixer mixer;
  auto clip = engine::AudioClip::FromPcm("long", std::vector<int16_t>(44100 * 2 * 10));
  for (int i = 0; i < state.range(0); ++i) {
    engine::VoiceId v = mixer.CreateVoice();
    mixer.SetClip(v, clip);
    mixer.SetLoop(v, true);
    mixer.Play(v);
  }
  for (auto _ : state) mixer.Advance(1.0 / 60.0);
}
BENCHMARK(BM_NullMixerFrame)->Arg(8)->Arg(64)->Arg(256);

// An effect's whole life through a pooled voice: clip, play, ended, stopped.
void BM_VoiceChurn(benchmark::State& state) {
  engine::Log::SetConsole(false);
  engine::NullMixer mixer;
  auto clip = engine::AudioClip::FromPcm("pop", std::vector<int16_t>(4410 * 2));
  engine::VoiceId v = mixer.CreateVoice();
  for (auto _ : state) {
    mixer.SetClip(v, clip);
    mixer.Play(v);
    mixer.Advance(0.2);
    benchmark::DoNotOptimize(mixer.IsPlaying(v));
    mixer.SetClip(v, nullptr);
  }
}
BENCHMARK(BM_VoiceChurn);

}  // namespace
