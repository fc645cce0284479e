// The render system presents a frame only when it would show something new.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/file_io.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/render/image.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_system.h"
#include "engine/render/scene/sprite.h"
#include "engine/render/scene/sprite_renderer.h"
#include "test_support.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {

class RedrawTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    std::string error;
    auto device = test::OpenHeadlessDevice(160, 120, &error);
    ASSERT_NE(device, nullptr) << error;
    render = RenderSystem::Install(engine(), std::move(device));
    GameObject* cam = GameObject::Create("camera");
    cam->AddComponent<Camera>();
    GameObject* o = GameObject::Create("dot");
    sprite = o->AddComponent<SpriteRenderer>();
    Image pixels(8, 8);
    sprite->sprite = std::make_shared<Sprite>(std::move(pixels));
  }
  void TearDown() override { Screen::Reset(); }

  // Frames presented over `n` frames.
  long Presented(int n) {
    long before = render->framesDrawn();
    StepFrames(n);
    return render->framesDrawn() - before;
  }

  RenderSystem* render = nullptr;
  SpriteRenderer* sprite = nullptr;
};

TEST_F(RedrawTest, AStillSceneIsPresentedOnceAndAChangeInTheNextFrame) {
  EXPECT_EQ(Presented(1), 1) << "the first frame";
  EXPECT_EQ(Presented(30), 0) << "nothing moved";
  EXPECT_EQ(render->framesSkipped(), 30);

  sprite->transform()->SetLocalPosition({0.5f, 0, 0});
  EXPECT_EQ(Presented(1), 1) << "moved";
  sprite->color = Color(1, 0, 0, 1);
  EXPECT_EQ(Presented(1), 1) << "tinted";
  sprite->sprite->EditImage().SetPixel(0, 0, Color(0, 1, 0, 1));
  EXPECT_EQ(Presented(1), 1) << "new pixels";
  Camera::allCameras().front()->backgroundColor = Color(0, 0, 0, 1);
  EXPECT_EQ(Presented(1), 1) << "camera changed";
  sprite->SetEnabled(false);
  EXPECT_EQ(Presented(1), 1) << "hidden";
  EXPECT_EQ(Presented(10), 0);

  render->Invalidate();
  EXPECT_EQ(Presented(1), 1) << "invalidated";
  Image shot;
  EXPECT_TRUE(render->Capture(shot)) << "a capture draws whatever changed";
  EXPECT_EQ(Presented(1), 1) << "after a capture the window is drawn again";
  EXPECT_EQ(Presented(5), 0);
}

// A picture from a file is decoded when first drawn, then held once: by the renderer after the
// upload, and read again from the file when its pixels are asked for (hit tests, editing).
TEST_F(RedrawTest, APictureFromAFileIsDecodedWhenDrawnAndHeldOnlyByTheRenderer) {
  Image pixels(6, 4);
  pixels.SetPixel(5, 3, Color(0, 1, 0, 1));
  std::string file = (harness.dataDir() / "dot.png").string();
  ASSERT_TRUE(EncodePng(pixels, file));
  std::shared_ptr<Sprite> fromFile = Sprite::FromFile(file);
  ASSERT_NE(fromFile, nullptr);
  EXPECT_FALSE(fromFile->HasPixels()) << "not decoded before it is drawn";
  EXPECT_EQ(fromFile->width(), 6);
  sprite->sprite = fromFile;
  StepFrames(1);
  EXPECT_FALSE(fromFile->HasPixels()) << "the renderer holds the picture";
  EXPECT_EQ(fromFile->width(), 6);
  EXPECT_EQ(fromFile->height(), 4);
  EXPECT_EQ(fromFile->image().Pixel(5, 3).g, 255) << "read again from the file";

  // A picture changed in memory cannot be read again: it stays.
  fromFile->EditImage().SetPixel(0, 0, Color(1, 0, 0, 1));
  StepFrames(1);
  EXPECT_TRUE(fromFile->HasPixels());
  EXPECT_EQ(fromFile->image().Pixel(0, 0).r, 255);
  // One made in memory has no file to go back to.
  auto made = std::make_shared<Sprite>(Image(2, 2));
  EXPECT_FALSE(made->ReleasePixels());
}

// Files that are cut short are refused at once; a file whose pictures data is damaged behind a
// sound header draws nothing, with one log line.
TEST_F(RedrawTest, ABrokenPictureFileIsRefusedOrDrawsNothing) {
  Image pixels(16, 16);
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePngMemory(pixels, png));
  auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string file = (harness.dataDir() / name).string();
    EXPECT_TRUE(FileIO::WriteAtomic(file, std::span<const uint8_t>(bytes.data(), bytes.size())));
    return file;
  };
  std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  EXPECT_EQ(Sprite::FromFile(write("cut.png", cut)), nullptr);

  std::vector<uint8_t> damaged = png;
  for (size_t i = 40; i + 16 < damaged.size(); ++i) damaged[i] = 0x5a;  // the data, not the IEND
  std::shared_ptr<Sprite> bad = Sprite::FromFile(write("damaged.png", damaged));
  ASSERT_NE(bad, nullptr);
  sprite->sprite = bad;
  StepFrames(3);
  EXPECT_EQ(bad->width(), 0) << "given up";
  EXPECT_EQ(log().Count("damaged.png"), 1);
}

// A screen still for a second is looked at every few frames; input makes the very frame count.
TEST_F(RedrawTest, AStillScreenIsCheckedLessOftenButInputIsAnsweredAtOnce) {
  EXPECT_EQ(Presented(RedrawPacer::kStillAfterFrames + 30), 1);
  sprite->transform()->SetLocalPosition({0.25f, 0, 0});
  EXPECT_EQ(Presented(RedrawPacer::kStillCheckEvery), 1) << "a change nobody caused, a few frames late at most";
  EXPECT_EQ(Presented(RedrawPacer::kStillAfterFrames + 30), 0);
  sprite->transform()->SetLocalPosition({0.5f, 0, 0});
  render->NoteInput();
  EXPECT_EQ(Presented(1), 1) << "in the frame that read the input";
  // A screen that keeps changing is drawn every frame.
  for (int i = 0; i < 10; ++i) {
    sprite->transform()->SetLocalPosition({0.01f * i, 0, 0});
    EXPECT_EQ(Presented(1), 1) << i;
  }
}

TEST_F(RedrawTest, WithoutSkippingEveryFrameIsPresented) {
  render->SetSkipUnchanged(false);
  EXPECT_EQ(Presented(5), 5);
}

}  // namespace
}  // namespace engine
