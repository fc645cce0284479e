// A large picture read from a file is uploaded at the size it is drawn at,
// and read again at full size when it is drawn larger, so it never looks
// blurred; small or changed pictures keep their full size.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/image.h"
#include "engine/render/render_device.h"
#include "engine/render/scene/render_context.h"
#include "engine/render/scene/sprite.h"
#include "test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class DrawnSizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    device = test::OpenHeadlessDevice(320, 240, &error);
    ASSERT_NE(device, nullptr) << error;
    context = std::make_unique<RenderContext>(device.get(), nullptr);
    dir = fs::temp_directory_path() / ("engine_drawn_size_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    context.reset();
    device.reset();
    fs::remove_all(dir);
  }

  // A w x h picture file of two halves, red on the left and blue on the right.
  std::shared_ptr<Sprite> PictureFile(int w, int h) {
    Image image(w, h, Rgba8{0, 0, 255, 255});
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w / 2; ++x) image.SetPixel(x, y, Rgba8{255, 0, 0, 255});
    const std::string path = (dir / (std::to_string(w) + "x" + std::to_string(h) + ".png")).string();
    EXPECT_TRUE(EncodePng(image, path));
    return Sprite::FromFile(path);
  }

  // Draws the whole picture as an upright w x h quad at the top-left corner.
  Texture* Draw(Sprite& sprite, float w, float h) {
    device->BeginFrame(Color(0, 0, 0, 1));
    context->DrawQuadPixels(sprite, {Vector2{0, 0}, Vector2{w, 0}, Vector2{w, h}, Vector2{0, h}}, Color::white());
    return sprite.gpu.get();
  }

  std::unique_ptr<RenderDevice> device;
  std::unique_ptr<RenderContext> context;
  fs::path dir;
};

TEST_F(DrawnSizeTest, ALargePictureDrawnSmallerIsUploadedAtThatSizeAndLooksTheSame) {
  auto sprite = PictureFile(1000, 600);
  ASSERT_TRUE(sprite);
  Texture* texture = Draw(*sprite, 250, 150);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width(), 250);
  EXPECT_EQ(texture->height(), 150);
  EXPECT_FALSE(sprite->HasPixels());  // the renderer's copy is the only one
  EXPECT_EQ(sprite->width(), 1000);   // the picture's own size (and world size) is unchanged
  Image drawn;
  ASSERT_TRUE(device->ReadPixels(drawn));
  EXPECT_EQ(drawn.Pixel(10, 10), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(drawn.Pixel(240, 140), (Rgba8{0, 0, 255, 255}));
}

TEST_F(DrawnSizeTest, DrawnLargerItIsReadAgainAtFullSize) {
  auto sprite = PictureFile(1000, 600);
  ASSERT_TRUE(sprite);
  Draw(*sprite, 250, 150);
  const std::uint64_t small = sprite->gpu->contentId();
  Texture* texture = Draw(*sprite, 300, 180);
  EXPECT_EQ(texture->width(), 1000);
  EXPECT_EQ(texture->height(), 600);
  EXPECT_NE(texture->contentId(), small);
  // Drawn smaller again in the same window: it keeps its full copy rather than reading again.
  EXPECT_EQ(Draw(*sprite, 250, 150)->width(), 1000);
}

TEST_F(DrawnSizeTest, SmallChangedOrNearlyFullSizePicturesKeepTheirFullSize) {
  auto small = PictureFile(200, 100);  // under the size worth scaling
  ASSERT_TRUE(small);
  EXPECT_EQ(Draw(*small, 50, 25)->width(), 200);

  auto nearly = PictureFile(1000, 600);
  ASSERT_TRUE(nearly);
  EXPECT_EQ(Draw(*nearly, 950, 570)->width(), 1000);

  auto changed = PictureFile(1000, 600);
  ASSERT_TRUE(changed);
  changed->EditImage().SetPixel(0, 0, Rgba8{0, 255, 0, 255});
  EXPECT_EQ(Draw(*changed, 250, 150)->width(), 1000);
  EXPECT_TRUE(changed->HasPixels());
}

TEST_F(DrawnSizeTest, TheScaleIsTheLargerOfTheTwoDirections) {
  auto sprite = PictureFile(1000, 600);
  ASSERT_TRUE(sprite);
  // A card turned about its y axis is narrow but full height: no smaller copy.
  EXPECT_EQ(Draw(*sprite, 100, 600)->width(), 1000);
  // Half of the picture (uv) drawn 250 pixels wide shows it at half its size.
  const std::array<Vector2, 4> corners{Vector2{0, 0}, Vector2{250, 0}, Vector2{250, 150}, Vector2{0, 150}};
  EXPECT_FLOAT_EQ(RenderContext::DrawnScale(*sprite, corners, Rect{0, 0, 0.5f, 0.5f}), 0.5f);
}

}  // namespace
}  // namespace engine
