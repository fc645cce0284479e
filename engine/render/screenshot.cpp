/*
 * Reads the frame into memory and only then encodes it, so a failed read returns before the
 * encoder is given the path.
 */
#include "engine/render/screenshot.h"

#include "engine/core/log.h"

namespace engine {

bool SaveScreenshot(RenderDevice& device, const std::string& path, std::string* error) {
  Image frame;
  if (!device.ReadPixels(frame)) {
    if (error) *error = "cannot read the frame";
    Log::Error("render: screenshot: cannot read the frame");
    return false;
  }
  // Kept locally because the log needs the reason even when the caller passes no error string.
  std::string reason;
  if (!EncodePng(frame, path, &reason)) {
    if (error) *error = reason;
    Log::Error("render: screenshot: " + reason);
    return false;
  }
  Log::Debug("render: screenshot written to " + path);
  return true;
}

}  // namespace engine
