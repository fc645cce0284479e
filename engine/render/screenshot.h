// Screenshots: the frame drawn so far, written as a PNG file.
#pragma once

#include <string>

#include "engine/render/render_device.h"

namespace engine {

/// Reads the device's current target (call before EndFrame) and writes it as a PNG file,
/// atomically. False, logged, with a reason in `error`, when reading or writing fails.
bool SaveScreenshot(RenderDevice& device, const std::string& path, std::string* error = nullptr);

}  // namespace engine
