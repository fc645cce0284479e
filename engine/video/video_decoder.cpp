/*
 * Chooses the video decoder: an installed factory first, then the null decoder if the environment
 * asks for it, then the build's default. Create and Name test in the same order, so the name
 * matches the decoder.
 */
#include "engine/video/video_decoder.h"

#include <cstdlib>
#include <string_view>

#include "engine/core/class_state.h"
#include "engine/video/default_backend.h"
#include "engine/video/null/null_video_decoder.h"

namespace engine {
namespace {

struct BackendState {
  VideoBackend::Factory factory;
  std::string name;
};

BackendState& State() {
  static BackendState state;
  return state;
}

// Registers a reset that clears factory and name together.
const bool registered [[maybe_unused]] = ClassState::Register([] { State() = BackendState(); });

// Read again at each call; an unset variable or any value but exactly "null" means no.
bool NullAskedFor() {
  const char* env = std::getenv("TIDELET_VIDEO");
  return env && std::string_view(env) == "null";
}

}  // namespace

std::unique_ptr<IVideoDecoder> VideoBackend::Create() {
  if (State().factory) return State().factory();
  if (NullAskedFor()) return std::make_unique<NullVideoDecoder>();
  return CreateDefaultVideoDecoder();
}

std::string VideoBackend::Name() {
  if (State().factory) return State().name;
  return NullAskedFor() ? "null" : DefaultVideoBackendName();
}

void VideoBackend::SetFactory(Factory factory, std::string name) {
  State().factory = std::move(factory);
  // Tests the stored factory because the parameter has just been moved from. An empty factory also
  // clears the name.
  State().name = State().factory ? std::move(name) : "";
}

}  // namespace engine
