// Pictures (PNG and JPEG) decoded from bytes.
#include "engine/render/image.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  engine::Image image;
  std::string error;
  // A 3 by 2 picture must hold 3 * 2 * 4 = 24 bytes. The cast comes first so that the product is
  // computed in size_t, not int.
  if (engine::DecodePngMemory(data, size, image, &error))
    fuzz::Check(image.rgba.size() == static_cast<size_t>(image.width) * image.height * 4, "pixels match the size");
  else
    fuzz::Check(!error.empty(), "a refused picture says why");
  return 0;
}
