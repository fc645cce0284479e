// Sound clips (WAV, Ogg Vorbis) decoded into the clip format.
#include "engine/audio/codec/clip_decoder.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  std::vector<int16_t> samples;
  std::string error;
  if (engine::ClipDecoder::Decode({data, size}, samples, error))
    fuzz::Check(samples.size() % 2 == 0, "whole stereo frames");
  else
    fuzz::Check(!error.empty(), "a refused sound says why");
  return 0;
}
