// Writes a sound as a 16-bit PCM WAV file.
#pragma once

#include <string>

#include "synth.h"

namespace synth {

/// Writes through a temporary file beside the target and renames it, so an
/// interrupted run never leaves a half-written sound behind. False with a
/// reason on failure.
bool WriteWav(const Sound& sound, const std::string& path, std::string& error);

}  // namespace synth
