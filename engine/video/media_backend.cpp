/*
 * Picks what plays a media file: the installed factory if there is one, else the build's default.
 */
#include "engine/core/class_state.h"
#include "engine/video/default_backend.h"
#include "engine/video/media_playback.h"

namespace engine {
namespace {

// A function-local static is built on first use, so it is ready even when called during static
// initialisation.
MediaBackend::Factory& Installed() {
  static MediaBackend::Factory factory;
  return factory;
}

// Registers a reset that drops an installed factory, so that Create returns to the default.
const bool registered [[maybe_unused]] = ClassState::Register([] { Installed() = nullptr; });

}  // namespace

std::unique_ptr<IMediaPlayback> MediaBackend::Create(Host host) {
  if (Installed()) return Installed()(std::move(host));
  return CreateDefaultMediaPlayback(std::move(host));
}

void MediaBackend::SetFactory(Factory factory) { Installed() = std::move(factory); }

}  // namespace engine
