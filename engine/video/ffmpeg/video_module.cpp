/*
 * Creates the decoder behind an exported, unmangled symbol, so a lookup by plain name finds it.
 */
#include "engine/video/ffmpeg/video_module.h"

#include "engine/video/ffmpeg/ffmpeg_video_decoder.h"

extern "C" __attribute__((visibility("default"))) engine::IVideoDecoder* tidelet_video_module_create_decoder() {
  return new engine::FfmpegVideoDecoder();
}
