// CPU-side pictures: an RGBA8 pixel buffer with pixel access, and the PNG and
// JPEG codecs the engine needs (painting files, screenshots, server pictures).
// PNG goes through libpng; JPEG through SDL2_image. Depends on engine_core's
// math types only; no SDL type appears here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// One pixel of an Image: four 8-bit channels, straight (not premultiplied) alpha.
struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;  ///< channels, 0 to 255
  /// The colour with each channel rounded to 8 bits.
  static Rgba8 From(Color c) { return {c.R8(), c.G8(), c.B8(), c.A8()}; }
  /// The pixel as a float colour in [0, 1].
  Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
  /// Channel-wise equality.
  friend constexpr bool operator==(Rgba8, Rgba8) = default;
};

/// A picture in memory: RGBA8, 4 bytes per pixel, rows packed, row 0 at the top.
struct Image {
  int width = 0;              ///< in pixels
  int height = 0;             ///< in pixels
  std::vector<uint8_t> rgba;  ///< width * height * 4 bytes: R, G, B, A per pixel

  /// An empty picture (0 x 0).
  Image() = default;
  /// A width x height picture filled with one pixel value (transparent black by default).
  Image(int w, int h, Rgba8 fill = {});

  /// True when the picture has no pixels (or its buffer does not match its size).
  bool Empty() const;
  /// Whether (x, y) lies inside the picture.
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  /// Re-sizes to w x h and fills every pixel with one value.
  void Reset(int w, int h, Rgba8 fill = {});
  /// Sets every pixel to one value.
  void Fill(Rgba8 value);

  /// The pixel at (x, y); transparent black outside the picture.
  Rgba8 Pixel(int x, int y) const;
  /// Writes the pixel at (x, y); does nothing outside the picture.
  void SetPixel(int x, int y, Rgba8 value);
  /// The pixel at (x, y) as a float colour.
  Color GetPixel(int x, int y) const { return Pixel(x, y).ToColor(); }
  /// Writes the pixel at (x, y) from a float colour (channels clamped to [0, 1]).
  void SetPixel(int x, int y, Color value) { SetPixel(x, y, Rgba8::From(value)); }

  /// Start of row y (width * 4 bytes); valid for 0 <= y < height.
  uint8_t* Row(int y) { return rgba.data() + static_cast<size_t>(y) * width * 4; }
  /// Start of row y (width * 4 bytes); valid for 0 <= y < height.
  const uint8_t* Row(int y) const { return rgba.data() + static_cast<size_t>(y) * width * 4; }
};

/// A picture without alpha: RGB8, 3 bytes per pixel, rows packed, row 0 at the top (what a
/// render target's read-back gives for a photo, where transparency means nothing).
struct RgbImage {
  int width = 0;             ///< in pixels
  int height = 0;            ///< in pixels
  std::vector<uint8_t> rgb;  ///< width * height * 3 bytes: R, G, B per pixel

  /// True when the picture has no pixels (or its buffer does not match its size).
  bool Empty() const {
    return width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
  }
  /// The pixel at (x, y) as an opaque Rgba8; transparent black outside the picture.
  Rgba8 Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || Empty()) return {};
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2], 255};
  }
};

/// Largest picture side the decoders accept, in pixels; larger pictures are refused before any
/// pixel memory is taken (a picture from a server must not exhaust memory).
inline constexpr int kMaxImageSide = 16384;
/// Largest pixel count the decoders accept.
inline constexpr int64_t kMaxImagePixels = int64_t{64} * 1024 * 1024;
/// Largest picture file DecodePng reads into memory, in bytes.
inline constexpr uint64_t kMaxImageFileBytes = uint64_t{256} * 1024 * 1024;

/// Which channels an encoded PNG keeps.
enum class PngChannels {
  Rgba,  ///< colour and alpha
  Rgb,   ///< colour only; alpha is dropped (not blended)
};

/// Decodes a PNG or JPEG file into RGBA8. On failure returns false, leaves `out` unchanged and
/// writes a reason to `error` when it is not null.
bool DecodePng(const std::string& path, Image& out, std::string* error = nullptr);

/// The size of a PNG or JPEG file without decoding it: true when the file looks whole (its
/// signature, a size in its header, and the end marker as its last bytes), so that decoding can
/// wait until the picture is drawn. False says nothing about the file: decode it to find out.
bool ProbePicture(const std::string& path, int& width, int& height);

/// Decodes PNG or JPEG bytes (told apart by their signature) into RGBA8; see DecodePng.
bool DecodePngMemory(const uint8_t* data, size_t size, Image& out, std::string* error = nullptr);

/// Decodes PNG or JPEG bytes held in a vector; see DecodePngMemory.
inline bool DecodePngMemory(const std::vector<uint8_t>& bytes, Image& out, std::string* error = nullptr) {
  return DecodePngMemory(bytes.data(), bytes.size(), out, error);
}

/// Encodes a picture as PNG bytes into `out` (replaced). False on an empty picture or an
/// encoder failure, with a reason in `error`.
bool EncodePngMemory(const Image& image, std::vector<uint8_t>& out, std::string* error = nullptr,
                     PngChannels channels = PngChannels::Rgba);

/// Encodes an RGB picture as PNG bytes (colour type RGB) into `out` (replaced); see above.
bool EncodePngMemory(const RgbImage& image, std::vector<uint8_t>& out, std::string* error = nullptr);

/// Encodes a picture as a PNG file, written atomically (engine::FileIO, which also makes a
/// missing folder), so a reader never sees half a file and a failure keeps the old file.
bool EncodePng(const Image& image, const std::string& path, std::string* error = nullptr,
               PngChannels channels = PngChannels::Rgba);

}  // namespace engine
