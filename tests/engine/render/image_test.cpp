/*
 * Checks that pictures survive encoding and decoding, in memory and through files, and that empty,
 * damaged or oversized input is refused with a reason. Most refusal tests first make a valid PNG
 * or JPEG and then alter bytes at offsets fixed by the format, so the damage is known exactly. One
 * decoding entry point takes both formats. Tests that touch the disk share a fixture whose folder
 * is emptied before each test and deleted after it.
 */
#include "engine/render/image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pixel_assert.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::PixelNear;

// A picture where neighbouring pixels differ in every channel, alpha 0 and 255 included.
Image Pattern(int w, int h) {
  Image image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int i = y * w + x;
      // The casts keep the low eight bits: i = 7 gives a red of 259, stored as 3, and at x = 24
      // green is -9, stored as 247.
      image.SetPixel(x, y, Rgba8{static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - x * 11),
                                 static_cast<uint8_t>(y * 53 + x), static_cast<uint8_t>((i * 97) % 256)});
    }
  }
  image.SetPixel(0, 0, Rgba8{200, 100, 50, 0});  // colour under full transparency must survive
  return image;
}

class ImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("engine_render_image_test_" + std::to_string(::getpid()));
    // Leftovers of an earlier run with the same process id would upset the test that counts the
    // folder's entries.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector rather than an error, so callers that
    // need its content must check for that.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path dir;
};

TEST(ImageTest, PixelAccessStaysInsideThePicture) {
  Image image(3, 2, Rgba8{1, 2, 3, 4});
  EXPECT_EQ(image.rgba.size(), 3u * 2 * 4);
  image.SetPixel(2, 1, Rgba8{9, 9, 9, 9});
  EXPECT_EQ(image.Pixel(2, 1), (Rgba8{9, 9, 9, 9}));
  EXPECT_EQ(image.Row(1)[2 * 4], 9);  // rows packed, row 0 first
  // One step past the right, bottom, left and top edge. In packed rows (3, 0) has the same index
  // as (0, 1), so a check against the buffer's size alone would let it through.
  for (auto [x, y] : {std::pair{3, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
    image.SetPixel(x, y, Rgba8{7, 7, 7, 7});  // ignored
    EXPECT_EQ(image.Pixel(x, y), Rgba8{}) << x << "," << y;
  }
  EXPECT_EQ(image.Pixel(0, 0), (Rgba8{1, 2, 3, 4}));
  EXPECT_EQ(image.Pixel(2, 0), (Rgba8{1, 2, 3, 4}));

  // 0.5 * 255 is 127.5, which must round up to 128.
  image.SetPixel(1, 1, Color(1, 0.5f, 0, 1));
  EXPECT_EQ(image.Pixel(1, 1), (Rgba8{255, 128, 0, 255}));
  EXPECT_TRUE(Image().Empty());
  Image broken(2, 2);
  // A 2 x 2 picture needs 16 bytes; with 15 it must count as empty although its width and height
  // are still 2.
  broken.rgba.pop_back();
  EXPECT_TRUE(broken.Empty());
}

class PngRoundTrip : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PngRoundTrip, IsPixelExact) {
  auto [w, h] = GetParam();
  Image original = Pattern(w, h);
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(EncodePngMemory(original, png, &error)) << error;
  ASSERT_GT(png.size(), 8u);
  Image decoded;
  ASSERT_TRUE(DecodePngMemory(png, decoded, &error)) << error;
  EXPECT_EQ(decoded.width, w);
  EXPECT_EQ(decoded.height, h);
  // Compares the raw bytes, so the colour of the fully transparent first pixel counts too.
  EXPECT_EQ(decoded.rgba, original.rgba);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         ::testing::Values(std::pair{1, 1}, std::pair{3, 2}, std::pair{17, 5}, std::pair{1, 40},
                                           std::pair{256, 128}));

// Without an alpha channel the decoder must fill in 255: the first pixel goes in as (200, 100, 50,
// 0) and comes back as (200, 100, 50, 255).
TEST(PngTest, RgbEncodingDropsAlphaAndKeepsColour) {
  Image original = Pattern(5, 4);
  std::vector<uint8_t> rgba, rgb;
  ASSERT_TRUE(EncodePngMemory(original, rgba));
  ASSERT_TRUE(EncodePngMemory(original, rgb, nullptr, PngChannels::Rgb));
  Image decoded;
  ASSERT_TRUE(DecodePngMemory(rgb, decoded));
  ASSERT_EQ(decoded.width, 5);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      Rgba8 want = original.Pixel(x, y);
      want.a = 255;
      EXPECT_EQ(decoded.Pixel(x, y), want) << x << "," << y;
    }
  }
}

TEST(PngTest, EmptyPictureDoesNotEncode) {
  std::vector<uint8_t> png{1, 2, 3};
  std::string error;
  EXPECT_FALSE(EncodePngMemory(Image(), png, &error));
  EXPECT_FALSE(error.empty());
}

// The bytes of a valid PNG broken in different ways.
struct Corruption {
  std::string name;
  // Takes the good bytes by value, so a case may change its copy and return it. A plain function
  // pointer suffices as long as the lambdas capture nothing.
  std::vector<uint8_t> (*make)(std::vector<uint8_t> good);
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> GoodPng() {
  std::vector<uint8_t> png;
  // EXPECT, because ASSERT returns without a value and so cannot be used in a function that
  // returns one.
  EXPECT_TRUE(EncodePngMemory(Pattern(32, 32), png));
  return png;
}

// Returns the offset of the chunk's length field, so its type is at +4 and its data at +8. The
// walk starts after the 8-byte signature and steps over length, type, data and checksum: a header
// chunk at 8 with 13 data bytes leads to 8 + 12 + 13 = 33.
size_t FindChunk(const std::vector<uint8_t>& png, const char* type) {
  for (size_t i = 8; i + 8 <= png.size();) {
    uint32_t length = (png[i] << 24) | (png[i + 1] << 16) | (png[i + 2] << 8) | png[i + 3];
    if (std::memcmp(&png[i + 4], type, 4) == 0) return i;
    i += 12 + length;
  }
  return std::string::npos;
}

class CorruptPng : public ::testing::TestWithParam<Corruption> {};

TEST_P(CorruptPng, IsRefusedWithAReasonAndLeavesTheOutputAlone) {
  std::vector<uint8_t> bytes = GetParam().make(GoodPng());
  // Filled beforehand, so a decoder that resizes or writes the output before it fails is caught.
  Image out(2, 2, Rgba8{1, 2, 3, 4});
  std::string error;
  EXPECT_FALSE(DecodePngMemory(bytes.data(), bytes.size(), out, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(out.width, 2);
  EXPECT_EQ(out.Pixel(1, 1), (Rgba8{1, 2, 3, 4}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptPng,
    ::testing::Values(
        Corruption{"Empty", [](std::vector<uint8_t>) { return std::vector<uint8_t>{}; }},
        Corruption{"NotAPicture",
                   [](std::vector<uint8_t>) {
                     std::string text = "<html>404 not found</html>";
                     return std::vector<uint8_t>(text.begin(), text.end());
                   }},
        Corruption{"SignatureOnly", [](std::vector<uint8_t> png) { return std::vector<uint8_t>(png.begin(), png.begin() + 8); }},
        Corruption{"CutInHalf",
                   [](std::vector<uint8_t> png) {
                     // The signature and header are still whole here, so the refusal has to come
                     // from the missing rest.
                     png.resize(png.size() / 2);
                     return png;
                   }},
        Corruption{"DamagedPixelData",
                   [](std::vector<uint8_t> png) {
                     size_t idat = FindChunk(png, "IDAT");
                     // 8 skips the chunk's length and type; 10 more lands inside the compressed
                     // data, past the two-byte zlib header.
                     png[idat + 8 + 10] ^= 0x5A;
                     return png;
                   }},
        Corruption{"DamagedHeader",
                   [](std::vector<uint8_t> png) {
                     // Bytes 16 to 19 hold the width, high byte first, so this turns 32 into 33.
                     png[16 + 3] ^= 0x01;  // a width bit; the header's checksum no longer matches
                     return png;
                   }}),
    [](const auto& info) { return info.param.name; });

TEST(PngTest, HugeDeclaredSizeIsRefusedBeforeDecoding) {
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePngMemory(Image(1, 1, Rgba8{1, 1, 1, 255}), png));
  // Claim 30000 x 30000 in the header, with a checksum that matches, so only the size is wrong.
  const uint32_t side = 30000;
  for (int k = 0; k < 2; ++k) {
    // Width is at 16 and height at 20, high byte first: 30000 is written as 00 00 75 30.
    for (int b = 0; b < 4; ++b) png[16 + k * 4 + b] = static_cast<uint8_t>(side >> (24 - 8 * b));
  }
  // The checksum covers the 4 type bytes and 13 data bytes from offset 12, and is stored right
  // behind them at 29.
  uLong crc = crc32(0, &png[12], 17);
  for (int b = 0; b < 4; ++b) png[29 + b] = static_cast<uint8_t>(crc >> (24 - 8 * b));
  Image out;
  std::string error;
  EXPECT_FALSE(DecodePngMemory(png, out, &error));
  // The wording matters: the one-pixel data would also fail to fill such a picture, and that
  // refusal would come too late.
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

TEST_F(ImageFileTest, PngFileRoundTripReplacesAtomically) {
  const fs::path path = dir / "data_0";
  // Different sizes, so a file that still holds the first picture cannot pass for the second.
  Image first = Pattern(8, 8), second = Pattern(3, 9);
  std::string error;
  ASSERT_TRUE(EncodePng(first, path.string(), &error)) << error;
  ASSERT_TRUE(EncodePng(second, path.string(), &error)) << error;
  Image decoded;
  ASSERT_TRUE(DecodePng(path.string(), decoded, &error)) << error;
  EXPECT_EQ(decoded.width, 3);
  EXPECT_EQ(decoded.rgba, second.rgba);
  // Only the file itself remains: no temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ImageFileTest, FailedWritesReportAndKeepTheOldFile) {
  const fs::path path = dir / "keep.png";
  ASSERT_TRUE(EncodePng(Pattern(4, 4), path.string()));
  const auto before = ReadAll(path);
  std::string error;
  EXPECT_FALSE(EncodePng(Image(), path.string(), &error));
  EXPECT_EQ(ReadAll(path), before);
  // Cleared so that the message checked below can only come from the second failure.
  error.clear();
  // A folder where a file is cannot be made.
  EXPECT_FALSE(EncodePng(Pattern(4, 4), (path / "inside.png").string(), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadAll(path), before);
}

TEST_F(ImageFileTest, UnreadableFilesAreReportedByName) {
  Image out;
  std::string error;
  EXPECT_FALSE(DecodePng((dir / "absent.png").string(), out, &error));
  EXPECT_NE(error.find("absent.png"), std::string::npos) << error;

  // A sparse file past the size limit: refused without reading it into memory.
  const fs::path huge = dir / "huge.png";
  { std::ofstream(huge, std::ios::binary).write("\x89PNG\r\n\x1a\n", 8); }
  // One byte over the limit, behind a valid PNG signature, so the size is the first thing wrong
  // with it.
  fs::resize_file(huge, kMaxImageFileBytes + 1);
  error.clear();
  EXPECT_FALSE(DecodePng(huge.string(), out, &error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  EXPECT_TRUE(out.Empty());
}

class JpegTest : public ImageFileTest {
 protected:
  // A JPEG made by SDL2_image from a picture with four flat quarters.
  std::vector<uint8_t> MakeJpeg() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect quarters[] = {{0, 0, 16, 16}, {16, 0, 16, 16}, {0, 16, 16, 16}, {16, 16, 16, 16}};
    Uint32 colours[] = {SDL_MapRGB(surface->format, 255, 0, 0), SDL_MapRGB(surface->format, 0, 255, 0),
                        SDL_MapRGB(surface->format, 0, 0, 255), SDL_MapRGB(surface->format, 255, 255, 255)};
    for (int i = 0; i < 4; ++i) SDL_FillRect(surface, &quarters[i], colours[i]);
    const fs::path path = dir / "picture.jpg";
    int saved = IMG_SaveJPG(surface, path.string().c_str(), 95);
    SDL_FreeSurface(surface);
    EXPECT_EQ(saved, 0) << IMG_GetError();
    // If saving failed this may be empty, which is why the tests assert on the result before using
    // it.
    return ReadAll(path);
  }
};

TEST_F(JpegTest, DecodesThroughTheSameEntryPoint) {
  std::vector<uint8_t> jpeg = MakeJpeg();
  ASSERT_FALSE(jpeg.empty());
  Image out;
  std::string error;
  ASSERT_TRUE(DecodePngMemory(jpeg, out, &error)) << error;
  ASSERT_EQ(out.width, 32);
  ASSERT_EQ(out.height, 32);
  // JPEG is lossy, hence the tolerance; each sample lies about 12 pixels from the borders between
  // quarters, where colours may bleed.
  EXPECT_TRUE(PixelNear(out.Pixel(4, 4), test::kRed, 12));
  EXPECT_TRUE(PixelNear(out.Pixel(28, 4), test::kGreen, 12));
  EXPECT_TRUE(PixelNear(out.Pixel(4, 28), test::kBlue, 12));
  EXPECT_TRUE(PixelNear(out.Pixel(28, 28), test::kWhite, 12));
}

TEST_F(JpegTest, HugeDeclaredSizeAndCutHeadersAreRefused) {
  std::vector<uint8_t> jpeg = MakeJpeg();
  ASSERT_FALSE(jpeg.empty());
  size_t sof = 0;
  // Starts behind the two-byte start marker and looks for a baseline (C0) or progressive (C2)
  // frame header.
  for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      sof = i;
      break;
    }
  }
  ASSERT_NE(sof, 0u);
  std::vector<uint8_t> huge = jpeg;
  // Height is at +5 and width at +7, high byte first, after marker, length and precision. Changing
  // the high bytes turns 32 (0x0020) into 0xEA20, or 59936.
  huge[sof + 5] = huge[sof + 7] = 0xEA;  // 60000-odd pixels each way
  Image out;
  std::string error;
  EXPECT_FALSE(DecodePngMemory(huge, out, &error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;

  std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + sof);  // ends before the frame header
  error.clear();
  EXPECT_FALSE(DecodePngMemory(cut, out, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(out.Empty());
}

}  // namespace
}  // namespace engine
