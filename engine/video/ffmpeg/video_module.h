// The FFmpeg decoder as a module of its own, loaded when the first clip is
// prepared and unloaded when the last decoder is gone. FFmpeg brings about 75
// libraries: linked into the program they took some 40 ms of every start
// before the window could map, and 20 MB of the menu's memory long after the
// intro had played. The module holds ffmpeg_video_decoder.cpp and nothing else
// of the engine: it calls no engine code, only returns the decoder through
// the IVideoDecoder seam, whose methods are all virtual.
#pragma once

namespace engine {
class IVideoDecoder;
}

/// The module's one entry point: a new decoder, owned by the caller (deleting it runs the
/// module's own destructor, so the module must stay loaded until then).
extern "C" engine::IVideoDecoder* tidelet_video_module_create_decoder();
/// The name the entry point is looked up by.
inline constexpr const char* kVideoModuleEntry = "tidelet_video_module_create_decoder";
