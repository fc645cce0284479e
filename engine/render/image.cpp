/*
 * Moves pictures between files, encoded bytes and 8-bit pixel buffers. Decoding goes from
 * DecodePng through DecodePngMemory, which picks the decoder by the leading bytes and not by the
 * file name; the size in the header is checked before pixels are allocated. ProbePicture gets a
 * size from a file's head and tail without decoding. Encoding to a file goes through memory, so
 * nothing is written until the whole PNG exists.
 */
#include "engine/render/image.h"

#include "engine/core/file_io.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

#include "engine/render/sdl/sdl_image_codec.h"

namespace engine {

namespace {

void SetError(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

// Rejects sizes whose pixel buffer would be absurd before anything is allocated.
bool SizeAcceptable(int64_t w, int64_t h, std::string* error) {
  if (w <= 0 || h <= 0) {
    SetError(error, "image has no pixels");
    return false;
  }
  // The side limits are tested first, so the product is formed only from sides within them. 64-bit
  // parameters hold a PNG's unsigned 32-bit sizes without turning them negative.
  if (w > kMaxImageSide || h > kMaxImageSide || w * h > kMaxImagePixels) {
    SetError(error, "image too large: " + std::to_string(w) + "x" + std::to_string(h));
    return false;
  }
  return true;
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(const uint8_t* data, size_t size) {
  return size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0;
}

bool IsJpeg(const uint8_t* data, size_t size) {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// The frame size from a JPEG's start-of-frame marker, so that a header claiming a huge picture
// is refused before the decoder allocates its pixels. False when no frame header is found.
bool ReadJpegSize(const uint8_t* data, size_t size, int& w, int& h) {
  size_t i = 2;  // past SOI
  // Each round needs four bytes: 0xFF, the marker and a two-byte length.
  while (i + 4 <= size) {
    if (data[i] != 0xFF) return false;
    uint8_t marker = data[i + 1];
    if (marker == 0xFF) {  // fill byte
      // Moves one byte only, so that the second 0xFF can be the prefix of the real marker.
      ++i;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
      i += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // end or scan data before any frame
    // The length is big-endian and counts its own two bytes: 00 10 is 16, so the next marker is 18
    // bytes after this one.
    size_t length = (size_t{data[i + 2]} << 8) | data[i + 3];
    if (length < 2) return false;
    // C4, C8 and CC lie in the frame range but are not frame headers: C4 holds Huffman tables, CC
    // arithmetic coding conditions, and C8 is reserved.
    bool isFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (isFrame) {
      // The fields read end at i + 8: two marker bytes, two length bytes, one of precision, two of
      // height, two of width. The length leaves out the marker, hence 7 against 9.
      if (length < 7 || i + 9 > size) return false;
      h = (data[i + 5] << 8) | data[i + 6];
      w = (data[i + 7] << 8) | data[i + 8];
      return true;
    }
    i += 2 + length;
  }
  return false;
}

bool DecodePngBytes(const uint8_t* data, size_t size, Image& out, std::string* error) {
  png_image png;
  // libpng's simplified API expects a zeroed structure with only the version set.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) {
    SetError(error, std::string("PNG: ") + png.message);
    return false;
  }
  if (!SizeAcceptable(png.width, png.height, error)) {
    // A successful begin leaves libpng state allocated that only a finished read would release, so
    // leaving early has to free it.
    png_image_free(&png);
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  // Decoding goes into a local image, so `out` keeps its old picture when the read fails.
  Image decoded;
  decoded.width = static_cast<int>(png.width);
  decoded.height = static_cast<int>(png.height);
  decoded.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, decoded.rgba.data(), 0, nullptr)) {
    SetError(error, std::string("PNG: ") + png.message);
    png_image_free(&png);
    return false;
  }
  out = std::move(decoded);
  return true;
}

}  // namespace

Image::Image(int w, int h, Rgba8 fill) { Reset(w, h, fill); }

bool Image::Empty() const {
  // A buffer that does not fit the sides also counts as empty. The fields can be set separately,
  // and Pixel and SetPixel rely on this before they index a row.
  return width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4;
}

void Image::Reset(int w, int h, Rgba8 fill) {
  // Negative sides become 0 before the cast to size_t, where they would turn into huge numbers.
  width = std::max(0, w);
  height = std::max(0, h);
  rgba.resize(static_cast<size_t>(width) * height * 4);
  Fill(fill);
}

void Image::Fill(Rgba8 value) {
  // Testing i + 3 rather than size - 4 avoids unsigned wraparound on an empty buffer and stops
  // before an incomplete last pixel.
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    rgba[i] = value.r;
    rgba[i + 1] = value.g;
    rgba[i + 2] = value.b;
    rgba[i + 3] = value.a;
  }
}

Rgba8 Image::Pixel(int x, int y) const {
  if (!Contains(x, y) || Empty()) return {};
  const uint8_t* p = Row(y) + static_cast<size_t>(x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

void Image::SetPixel(int x, int y, Rgba8 value) {
  if (!Contains(x, y) || Empty()) return;
  uint8_t* p = Row(y) + static_cast<size_t>(x) * 4;
  p[0] = value.r;
  p[1] = value.g;
  p[2] = value.b;
  p[3] = value.a;
}

bool DecodePngMemory(const uint8_t* data, size_t size, Image& out, std::string* error) {
  if (!data || size == 0) {
    SetError(error, "no image data");
    return false;
  }
  if (IsPng(data, size)) return DecodePngBytes(data, size, out, error);
  if (IsJpeg(data, size)) {
    int w = 0, h = 0;
    // The decoder gets the data only once the frame header has given a size within the limits.
    if (!ReadJpegSize(data, size, w, h)) {
      SetError(error, "JPEG: no frame header");
      return false;
    }
    if (!SizeAcceptable(w, h, error)) return false;
    return sdl::DecodeJpeg(data, size, out, error);
  }
  SetError(error, "not a PNG or JPEG picture");
  return false;
}

bool DecodePng(const std::string& path, Image& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, "cannot open " + path);
    return false;
  }
  std::error_code ec;
  auto fileSize = std::filesystem::file_size(path, ec);
  if (!ec && fileSize > kMaxImageFileBytes) {
    SetError(error, path + ": file too large for a picture (" + std::to_string(fileSize) + " bytes)");
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    SetError(error, "cannot read " + path);
    return false;
  }
  std::string reason;
  // An empty file reads without error and is refused here as "no image data".
  if (!DecodePngMemory(bytes.data(), bytes.size(), out, &reason)) {
    SetError(error, path + ": " + reason);
    return false;
  }
  return true;
}

// Reads only the head, the tail and, for a JPEG, the marker headers, so it is cheap but does not
// prove that the pixels decode. The two outputs are set only on success.
bool ProbePicture(const std::string& path, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // At least 32 bytes means the 12-byte tail and the 24-byte head can both be read, and the
  // subtraction in the seek cannot wrap.
  if (ec || size < 32 || size > kMaxImageFileBytes) return false;
  auto u32 = [](const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
  };
  // Twelve bytes are one whole empty PNG chunk: length, type and CRC, four each. For a JPEG only
  // the last two matter.
  uint8_t tail[12];
  in.seekg(static_cast<std::streamoff>(size - sizeof tail));
  if (!in.read(reinterpret_cast<char*>(tail), sizeof tail)) return false;
  in.seekg(0);
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  uint8_t head[24];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  uint32_t w = 0, h = 0;
  if (std::memcmp(head, kPng, 8) == 0) {
    // IHDR comes first; a whole file ends with an empty IEND chunk and its CRC.
    if (std::memcmp(head + 12, "IHDR", 4) != 0 || std::memcmp(tail + 4, "IEND", 4) != 0 || u32(tail) != 0)
      return false;
    // The signature takes bytes 0 to 7, the chunk length 8 to 11 and "IHDR" 12 to 15, so width
    // starts at 16 and height at 20.
    w = u32(head + 16);
    h = u32(head + 20);
  } else if (head[0] == 0xFF && head[1] == 0xD8) {
    // Markers up to the first start-of-frame, which holds the size; a whole file ends with EOI.
    if (tail[10] != 0xFF || tail[11] != 0xD9) return false;
    in.seekg(2);
    // The bound ends the search in a file of endless small segments. Running out leaves both sides
    // 0, which the size check below refuses.
    for (int markers = 0; markers < 256; ++markers) {
      uint8_t m[4];
      if (!in.read(reinterpret_cast<char*>(m), 4) || m[0] != 0xFF) return false;
      const int length = m[2] << 8 | m[3];
      const bool frame = m[1] >= 0xC0 && m[1] <= 0xCF && m[1] != 0xC4 && m[1] != 0xC8 && m[1] != 0xCC;
      if (frame) {
        // After the length come one byte of precision, then height before width, both big-endian:
        // 01 00 02 00 is 256 high and 512 wide.
        uint8_t f[5];
        if (!in.read(reinterpret_cast<char*>(f), 5)) return false;
        h = static_cast<uint32_t>(f[1] << 8 | f[2]);
        w = static_cast<uint32_t>(f[3] << 8 | f[4]);
        break;
      }
      if (length < 2) return false;
      // The length includes its own two bytes, which are already read: a length of 16 leaves 14 to
      // skip.
      in.seekg(length - 2, std::ios::cur);
    }
  } else {
    return false;
  }
  if (!SizeAcceptable(w, h, nullptr)) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

namespace {
// Packed 8-bit pixels (3 or 4 channels, as `format` says) to PNG bytes.
bool WritePng(const uint8_t* pixels, int width, int height, png_uint_32 format, std::vector<uint8_t>& out,
              std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = format;
  // Favouring speed makes a 1024 x 1024 canvas encode about 8 times faster (9 ms instead of 74)
  // for files that stay small next to the raw pixels; paintings are saved on every scene change.
  png.flags = PNG_IMAGE_FLAG_FAST;

  // The bound on the encoded size lets the encoder run once instead of twice (measure, write).
  png_alloc_size_t bytes = PNG_IMAGE_PNG_SIZE_MAX(png);
  std::vector<uint8_t> encoded(bytes);
  // `bytes` goes in as the buffer's capacity and comes back as the size written, which the resize
  // below cuts the buffer to.
  if (!png_image_write_to_memory(&png, encoded.data(), &bytes, 0, pixels, 0, nullptr)) {
    SetError(error, std::string("PNG: ") + png.message);
    return false;
  }
  encoded.resize(bytes);
  out = std::move(encoded);
  return true;
}
}  // namespace

bool EncodePngMemory(const Image& image, std::vector<uint8_t>& out, std::string* error, PngChannels channels) {
  if (image.Empty()) {
    SetError(error, "PNG: empty image");
    return false;
  }
  // With any other channel choice alpha is dropped, not blended: a fully transparent red pixel is
  // written as solid red.
  if (channels == PngChannels::Rgba) return WritePng(image.rgba.data(), image.width, image.height, PNG_FORMAT_RGBA, out, error);
  RgbImage rgb;
  rgb.width = image.width;
  rgb.height = image.height;
  rgb.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
  const uint8_t* pixels = image.rgba.data();
  // Source and target advance at 4 and 3 bytes a pixel: the third pixel is read from offset 8 and
  // written at 6.
  for (size_t s = 0, d = 0; d < rgb.rgb.size(); s += 4, d += 3) {
    rgb.rgb[d] = pixels[s];
    rgb.rgb[d + 1] = pixels[s + 1];
    rgb.rgb[d + 2] = pixels[s + 2];
  }
  return EncodePngMemory(rgb, out, error);
}

bool EncodePngMemory(const RgbImage& image, std::vector<uint8_t>& out, std::string* error) {
  if (image.Empty()) {
    SetError(error, "PNG: empty image");
    return false;
  }
  return WritePng(image.rgb.data(), image.width, image.height, PNG_FORMAT_RGB, out, error);
}

bool EncodePng(const Image& image, const std::string& path, std::string* error, PngChannels channels) {
  std::vector<uint8_t> bytes;
  // Encoding comes first, so a picture that cannot be encoded never touches the existing file.
  if (!EncodePngMemory(image, bytes, error, channels)) return false;
  FileResult written = FileIO::WriteAtomic(path, bytes);
  if (!written) SetError(error, written.error);
  return written.ok;
}

}  // namespace engine
