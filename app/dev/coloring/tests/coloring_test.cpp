// The colouring book in a scene made from its own templates: strokes and
// uploads, clears, painting files, the gallery save, the tool lists.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <thread>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/dev/coloring/coloring_framework.h"
#include "app/dev/coloring/coloring_make_render_texture.h"
#include "app/dev/coloring/coloring_tool.h"
#include "app/dev/coloring/ui_coloring.h"
#include "app/dev/scene_find.h"
#include "engine/ui/rect_transform.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_permission_define.h"
#include "engine/core/application.h"
#include "engine/core/file_io.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/data/localization.h"
#include "engine/platform/fake/fake_dialogs.h"
#include "engine/platform/fake/fake_gallery.h"
#include "engine/platform/fake/fake_permissions.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/redraw_pacer.h"
#include "engine/render/scene/render_texture.h"
#include "engine/ui/canvas.h"
#include "app/dev/coloring/coloring_board_fit.h"
#include "tests/app/dev/activity_fixture.h"

namespace Quorbel::Dev::testing {
namespace {

namespace fs = std::filesystem;
using engine::Rgba8;

constexpr Rgba8 kWhite{255, 255, 255, 255};

// Strokes are given in canvas pixels and turned into window positions through the main camera, so
// a test names the spot on the board whatever the screen size. A test calls Open itself, which
// lets it plant files in the save folder before the activity loads.
class ColoringTest : public ActivityTest {
 protected:
  // Drawn, so the gallery save reads a real render target.
  void SetUp() override { SetUpEngine("coloring", 1600, 900, true); }

  // Collects the objects the tests work on. The pointers are plain and go stale once the activity
  // or the overlay is destroyed. The function returns void because gtest's ASSERT macros leave it
  // with a bare return.
  void Open() {
    activity = OpenActivity("coloring");
    ASSERT_NE(activity, nullptr);
    framework = activity->GetComponent<ColoringFramework>();
    ASSERT_NE(framework, nullptr);
    canvas = framework->renderTarget.get();
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(RunUntil([this] { return framework->isFirstLoad; }, 2)) << "the first load ends";
    tool = canvas->coloringTool.get();
    ui = overlay->GetComponent<UIColoring>();
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(ui, nullptr);
    StepFrames(1);
  }

  std::string PaintingFile(int board) const {
    return Util::QBListDataManager::GetLocalSavePath() + "data_" + std::to_string(board);
  }

  // The window pixel (top-left origin) of a canvas pixel (texture space).
  engine::Vector2 ScreenOf(float cx, float cy) const {
    // A world unit holds 100 canvas pixels, counted from the board's centre. On the 1200 x 640
    // canvas, pixel (300, 300) lies at (-3, -0.2) from the centre. The camera's screen y grows
    // upward and the harness counts from the top, hence the flip at the end.
    const engine::Vector3 centre = canvas->transform()->position();
    const engine::Vector3 world{(cx - canvas->refTextureSize[0] * 0.5f) / 100.0f + centre.x,
                                (cy - canvas->refTextureSize[1] * 0.5f) / 100.0f + centre.y, 0};
    const engine::Vector3 screen = engine::Camera::main()->WorldToScreenPoint(world);
    return {screen.x, static_cast<float>(engine::Screen::height()) - screen.y};
  }
  void Press(float cx, float cy) { const auto p = ScreenOf(cx, cy); harness.Press(p.x, p.y); }
  void Move(float cx, float cy) { const auto p = ScreenOf(cx, cy); harness.MoveTo(p.x, p.y); }

  Rgba8 Canvas(int x, int y) const {
    const engine::Image& image = canvas->renderTargetTexture->image();
    return image.Pixel(x, image.height - 1 - y);
  }
  // Compares raw bytes, alpha included, so a clear white pixel fails too. An empty image does not
  // count as white, or a canvas without a picture would pass.
  bool AllWhite() const {
    const engine::Image& image = canvas->renderTargetTexture->image();
    for (size_t i = 0; i < image.rgba.size(); ++i)
      if (image.rgba[i] != 255) return false;
    return !image.Empty();
  }
  // Keeps the brush and the tool kind of slot 0 but drops the source, since a source would win
  // over the flat colour. The tool goes straight to the canvas, so the palette's slot still holds
  // its own tool afterwards.
  void UseFlatColour(engine::Color colour) {
    ColoringToolData data = tool->lstSelectedToolData[0];
    data.srcTexture = nullptr;
    data.srcColor = colour;
    canvas->OnChangeTool(data);
  }
  // The index counts the list content's children: in the colour list child 0 is the eraser, child
  // 1 the picture colours and child 2 a flat colour crayon.
  engine::ui::Button* Icon(int list, int index) const {
    return ui->ListContent(list)->GetChild(index)->gameObject()->GetComponent<engine::ui::Button>();
  }
  float IconY(int list, int index) const {
    return dynamic_cast<engine::ui::RectTransform*>(ui->ListContent(list)->GetChild(index))->anchoredPosition().y;
  }

  // A UI object's box in window pixels (top-left origin), through its canvas's camera.
  static engine::Rect WindowBoxOf(const std::string& name) {
    engine::GameObject* object = FindInScene(name);
    auto* rt = object ? dynamic_cast<engine::ui::RectTransform*>(object->transform()) : nullptr;
    engine::ui::Canvas* canvas = object ? object->GetComponentInParent<engine::ui::Canvas>() : nullptr;
    // This function returns a value, so ASSERT cannot be used; the failure is recorded and an
    // empty box goes back.
    if (!rt || !canvas) {
      ADD_FAILURE() << "no UI object " << name;
      return {};
    }
    // The limits start inside out, so the first corner sets all four of them. Smallest and largest
    // are taken over the corners because flipping y swaps top and bottom.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const engine::Vector3& corner : rt->worldCorners()) {
      const engine::Vector2 s = canvas->rootCanvas()->WorldToScreenPoint(corner);
      const float wy = static_cast<float>(engine::Screen::height()) - s.y;
      x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, wy), y1 = std::max(y1, wy);
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }
  // The board's box in window pixels (top-left origin), through the main camera.
  engine::Rect BoardWindowBox() const {
    const engine::Vector2 a = ScreenOf(0, 0), b = ScreenOf(static_cast<float>(canvas->refTextureSize[0]),
                                                           static_cast<float>(canvas->refTextureSize[1]));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
  }

  engine::GameObject* activity = nullptr;
  ColoringFramework* framework = nullptr;
  ColoringMakeRenderTexture* canvas = nullptr;
  ColoringTool* tool = nullptr;
  UIColoring* ui = nullptr;
};

TEST_F(ColoringTest, AFirstVisitIsWhiteAndBeginsWithThePictureColoursCrayon) {
  Open();
  EXPECT_TRUE(AllWhite());
  EXPECT_EQ(canvas->refTextureSize[0], 1200);
  EXPECT_EQ(canvas->refTextureSize[1], 640);
  EXPECT_EQ(canvas->currentType, ColoringTypes::COLOR);
  // The crayon starts with a picture as its source: the canvas holds the first board's reference
  // colouring, not a flat colour.
  ASSERT_NE(canvas->srcTexture, nullptr);
  EXPECT_EQ(canvas->srcTexture->name(), "coloring_01_coloring");
  EXPECT_FALSE(fs::exists(PaintingFile(0))) << "nothing is written before the canvas is left";
}

TEST_F(ColoringTest, ATapStampsOnceAndUploadsOnce) {
  Open();
  // Counters are compared as differences, so stamps or uploads made while opening do not matter.
  const int stamps = canvas->nStamps, uploads = canvas->nUploads;
  Press(300, 300);
  StepFrames(1);
  harness.Release();
  StepFrames(3);
  EXPECT_EQ(canvas->nStamps - stamps, 1);
  EXPECT_EQ(canvas->nUploads - uploads, 1);
  EXPECT_NE(Canvas(300, 300), kWhite);
}

TEST_F(ColoringTest, ADragThroughThreePointsStampsOnePlusTwentyPlusTwentyAndEndsShortOfTheLast) {
  Open();
  UseFlatColour({1, 0, 0, 1});
  const int stamps = canvas->nStamps, uploads = canvas->nUploads;
  Press(200, 320);  // a
  StepFrames(1);
  Move(500, 320);   // b: one segment a -> b this frame
  StepFrames(1);
  Move(900, 320);   // c: b -> c
  StepFrames(4);    // c alone in the queue: nothing more
  // 1 stamp for the press and 20 for each of the two segments make 41. The uploads grow by 1 + 1 +
  // 1 = 3, which shows that the 20 stamps of a segment share one upload.
  EXPECT_EQ(canvas->nStamps - stamps, 41);
  EXPECT_EQ(canvas->nUploads - uploads, 3) << "the begin and one per segment";
  harness.Release();
  StepFrames(2);
  EXPECT_EQ(canvas->nStamps - stamps, 41) << "the end draws nothing";
  // The last stamp sits at t = 0.95 of b -> c (880): a 72-pixel brush reaches 915, not c + 36.
  EXPECT_NE(Canvas(910, 320), kWhite);
  EXPECT_EQ(Canvas(930, 320), kWhite);
}

TEST_F(ColoringTest, MovesOffTheBoardAddNoPoint) {
  Open();
  UseFlatColour({0, 0, 1, 1});
  Press(200, 100);
  StepFrames(1);
  const engine::Vector2 off = ScreenOf(600, -600);  // far below the board, over no collider
  // The projected point may fall below the window, so it is held to the last pixel row.
  harness.MoveTo(off.x, std::min(off.y, static_cast<float>(engine::Screen::height() - 1)));
  StepFrames(2);
  const int stamps = canvas->nStamps;
  Move(200, 500);  // back on the board: a straight segment from the last point before
  StepFrames(2);
  EXPECT_EQ(canvas->nStamps - stamps, 20);
  // The pixel matters as much as the count. A segment that started at the off-board point would
  // also make 20 stamps, but it would come in from the right and miss (200, 300).
  EXPECT_NE(Canvas(200, 300), kWhite) << "the straight line between the two points on the board";
  harness.Release();
  StepFrames(1);
}

TEST_F(ColoringTest, DuringAClearNothingDrawsAndAfterASecondTheCanvasIsWhite) {
  Open();
  UseFlatColour({0, 1, 0, 1});
  Press(600, 320);
  StepFrames(1);
  harness.Release();
  StepFrames(1);
  // Without paint on the canvas the white check at the end would prove nothing.
  ASSERT_FALSE(AllWhite());
  canvas->ClearRenderTextrue();
  StepFrames(2);
  EXPECT_TRUE(canvas->isClearEnd);
  EXPECT_FALSE(overlay->activeSelf()) << "the overlay hides while the clear runs";
  const int stamps = canvas->nStamps;
  // The direct call skips the touch handling, so it is the canvas itself that must refuse to draw.
  canvas->DrawRenderTarget({100, 100});
  canvas->ClearRenderTextrue();  // a second press is ignored
  EXPECT_EQ(canvas->nStamps, stamps);
  EXPECT_GT(canvas->boardMaterial.transValue, 0.0f);
  AdvanceSeconds(1.1);
  StepFrames(2);
  EXPECT_FALSE(canvas->isClearEnd);
  EXPECT_TRUE(AllWhite());
  EXPECT_EQ(canvas->boardMaterial.transValue, 0.0f);
  EXPECT_TRUE(overlay->activeSelf());
}

TEST_F(ColoringTest, ABoardSwitchWritesTheOldBoardsFileAndLoadsTheNewOne) {
  Open();
  UseFlatColour({1, 0, 0, 1});
  Press(600, 320);
  StepFrames(1);
  harness.Release();
  StepFrames(1);
  // nSceneIndex is static and outlives this test's scene, so the way back below also returns it to
  // 0.
  QBBaseFramework::nSceneIndex = 1;
  framework->LoadResoures(1);
  StepFrames(2);
  ASSERT_TRUE(fs::exists(PaintingFile(0)));
  EXPECT_FALSE(fs::exists(PaintingFile(1)));
  EXPECT_EQ(canvas->savePath, PaintingFile(1));
  EXPECT_TRUE(AllWhite()) << "board 2 was never painted";
  engine::Image saved;
  ASSERT_TRUE(engine::DecodePng(PaintingFile(0), saved));
  // PNG rows run from the top, so canvas row 320 is image row 640 - 1 - 320 = 319.
  EXPECT_EQ(saved.Pixel(600, 640 - 1 - 320), (Rgba8{255, 0, 0, 255}));
  QBBaseFramework::nSceneIndex = 0;
  framework->LoadResoures(0);
  StepFrames(3);
  EXPECT_EQ(Canvas(600, 320), (Rgba8{255, 0, 0, 255})) << "the painting is back";
}

TEST_F(ColoringTest, APaintingThatDoesNotDecodeGivesAWhiteCanvasAndIsKeptAside) {
  const std::string garbage = "not a picture";
  // The bad file has to exist before Open, because the load happens there; the folder may not
  // exist yet.
  fs::create_directories(Util::QBListDataManager::GetLocalSavePath());
  ASSERT_TRUE(engine::FileIO::WriteAtomic(PaintingFile(0), garbage).ok);
  Open();
  EXPECT_TRUE(AllWhite());
  EXPECT_TRUE(log().Contains("does not decode"));
  canvas->SaveRenderTexture();
  engine::Image fresh;
  EXPECT_TRUE(engine::DecodePng(PaintingFile(0), fresh)) << "the next save writes a good file";
  bool keptAside = false;
  for (const auto& entry : fs::directory_iterator(Util::QBListDataManager::GetLocalSavePath()))
    if (entry.path().filename().string().rfind("data_0.bad", 0) == 0) {
      const engine::FileRead kept = engine::FileIO::Read(entry.path().string());
      keptAside = kept.ok() && kept.bytes == garbage;
    }
  EXPECT_TRUE(keptAside) << "the bad file is kept aside, not overwritten";
}

// A child process paints the board a new flat colour and saves it, again and
// again, and is killed with SIGKILL at a random moment (the stream
// "coloring_kill" under a fixed seed, so a failing run repeats). After each
// kill the painting file decodes whole and is the last colour the child saw
// saved or the one it was saving, never a torn mix or nothing.
TEST_F(ColoringTest, APaintingSurvivesAKillDuringItsSave) {
  Open();
  canvas->SaveRenderTexture();
  engine::Random::Seed(20261225);
  engine::RandomStream& moments = engine::Random::Stream("coloring_kill");
  // Consecutive numbers give different colours, and a colour comes back after 251 * 251 = 63001
  // numbers. For example, 252 gives red 1 and green 1.
  auto colourOf = [](long long n) { return Rgba8{static_cast<uint8_t>(n % 251), static_cast<uint8_t>(n / 251 % 251), 90, 255}; };
  const int w = canvas->refTextureSize[0], h = canvas->refTextureSize[1];
  // lastSaved is the latest number a child reported; next is where the following child starts.
  // After "S 7" the file may hold 7 or 8, so the next child begins at 9.
  long long lastSaved = -1, next = 0;
  int killsDuringASave = 0, killsMidWrite = 0;
  constexpr int kKills = 40;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // Buffered output would otherwise be copied into the child and could appear twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child works on its own copy of the scene and stays in the loop until it is killed or
    // leaves through _exit, which skips destructors and exit handlers.
    if (child == 0) {
      ::close(pipeEnds[0]);
      for (long long n = next;; ++n) {
        canvas->renderTargetTexture->SetImage(engine::Image(w, h, colourOf(n)));
        // One save must write one file. Otherwise the child ends with code 4, which the parent
        // sees as a child that was not killed.
        const int before = canvas->nFileWrites;
        canvas->SaveRenderTexture();
        if (canvas->nFileWrites != before + 1) _exit(4);
        // The line goes out after the save has returned, so a number in the pipe stands for a
        // finished save.
        const std::string line = "S " + std::to_string(n) + "\n";
        if (::write(pipeEnds[1], line.data(), line.size()) < 0) _exit(3);
      }
    }
    ::close(pipeEnds[1]);
    // Once the child has saved once, at a random moment within about two saves.
    std::string said;
    char buffer[256];
    pollfd readable{pipeEnds[0], POLLIN, 0};
    while (said.find('\n') == std::string::npos && ::poll(&readable, 1, 20000) > 0) {
      const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      said.append(buffer, static_cast<size_t>(n));
    }
    // Up to about 60 milliseconds, so that the kill can fall into different stages of a save.
    std::this_thread::sleep_for(std::chrono::microseconds(moments.Range(0, 60000)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // SIGKILL must be what ended the child. Codes 3 and 4 from the loop above would show up here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
    // Lines written before the kill are still in the pipe. The read reaches the end because the
    // parent closed its own writing end; with it open the loop would wait for ever.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    ASSERT_NE(said.find('\n'), std::string::npos) << "the child never saved";
    std::istringstream lines(said);
    std::string kind;
    for (long long n; lines >> kind >> n;) lastSaved = n;
    // A temporary file of this child's: the kill came while it was writing.
    const std::string itsTemporary = ".data_0.tmp-" + std::to_string(child) + "-";
    // The process id in the name tells this child's leftovers from those of earlier kills.
    for (const auto& entry : fs::directory_iterator(Util::QBListDataManager::GetLocalSavePath()))
      if (entry.path().filename().string().rfind(itsTemporary, 0) == 0) ++killsMidWrite;

    engine::Image saved;
    std::string why;
    ASSERT_TRUE(engine::DecodePng(PaintingFile(0), saved, &why)) << "a torn painting: " << why;
    ASSERT_EQ(saved.width, w);
    ASSERT_EQ(saved.height, h);
    const Rgba8 colour = saved.Pixel(0, 0);
    // The new file can be in place although its line was not sent yet, so lastSaved + 1 is as good
    // as lastSaved. Another colour means a lost or mixed painting.
    const bool isLast = colour == colourOf(lastSaved), isWriting = colour == colourOf(lastSaved + 1);
    EXPECT_TRUE(isLast || isWriting) << "neither the last saved painting nor the one being saved";
    if (isWriting) ++killsDuringASave;
    // A painting has one colour throughout, so the first and the last pixel must agree.
    EXPECT_EQ(saved.Pixel(w - 1, h - 1), colour) << "parts of two paintings";
    next = lastSaved + 2;  // the next child's colours never meet this one's
  }
  std::printf("%d kills: paintings saved up to %lld; %d came while a file was being written, %d after the new one "
              "was in place and before the child heard it\n",
              kKills, lastSaved, killsMidWrite, killsDuringASave);
  EXPECT_GT(lastSaved, kKills) << "the kills landed while saves were going on";
  // Nothing a killed writer left behind is taken for a painting.
  canvas->SaveRenderTexture();
  engine::Image fresh;
  EXPECT_TRUE(engine::DecodePng(PaintingFile(0), fresh));
}

TEST_F(ColoringTest, TouchesThatBeginOnTheToolbarNeverPaint) {
  Open();
  engine::GameObject* tray = FindUnder(overlay->transform(), "Tray");
  ASSERT_NE(tray, nullptr);
  const int stamps = canvas->nStamps;
  // The tray's middle, on the left below the board, then onto the board.
  harness.Press(60, static_cast<float>(engine::Screen::height()) - 40);
  StepFrames(1);
  // Two points on the board, because one queued point alone draws nothing and would hide a touch
  // that had wrongly been taken up.
  Move(400, 300);
  StepFrames(2);
  Move(700, 300);
  StepFrames(2);
  harness.Release();
  StepFrames(1);
  EXPECT_EQ(canvas->nStamps, stamps);
  EXPECT_TRUE(AllWhite());
}

TEST_F(ColoringTest, StorageDeniedShowsTheToastAndLeavesTheSaveUnset) {
  Open();
  // Not granted and never asked: the save asks, and the parent says no.
  fakes.permissions->SetStatus(Util::AndroidPermissionString::StorageWrite, engine::PermissionStatus::NotAsked);
  fakes.permissions->SetAnswer(Util::AndroidPermissionString::StorageWrite, false);
  canvas->SaveRenderTextureInGallery();
  StepFrames(30);
  ASSERT_FALSE(fakes.dialogs->toasts().empty());
  EXPECT_EQ(fakes.dialogs->toasts().back().text, engine::Localization::Get("photo_access_denied_msg"));
  EXPECT_FALSE(canvas->isSaveEnd);
  EXPECT_TRUE(fakes.gallery->saved().empty());
  EXPECT_EQ(fakes.permissions->requests().size(), 1u);
  // Granted later: the next press saves.
  fakes.permissions->SetStatus(Util::AndroidPermissionString::StorageWrite, engine::PermissionStatus::Granted);
  canvas->SaveRenderTextureInGallery();
  StepFrames(5);
  ASSERT_EQ(fakes.gallery->saved().size(), 1u);
  EXPECT_EQ(fakes.dialogs->toasts().back().text, engine::Localization::Get("photo_saved_success_msg"));
  EXPECT_FALSE(canvas->isSaveEnd);
}

TEST_F(ColoringTest, TheSlotsAfterInitToolAndAfterSwitchingLists) {
  Open();
  // After InitTool: picture colours, glitter 1, pattern 1; child 1 of each list raised.
  EXPECT_EQ(tool->lstSelectedToolData[0].srcTexture, tool->srcTexture);
  // White with alpha 0 paints nothing by itself, so this crayon depends on its source.
  EXPECT_EQ(tool->lstSelectedToolData[0].srcColor, engine::Color(1, 1, 1, 0));
  ASSERT_NE(tool->lstSelectedToolData[1].srcTexture, nullptr);
  EXPECT_EQ(tool->lstSelectedToolData[1].srcTexture->name(), "glitter_01");
  ASSERT_NE(tool->lstSelectedToolData[2].srcTexture, nullptr);
  EXPECT_EQ(tool->lstSelectedToolData[2].srcTexture->name(), "pattern_01");
  EXPECT_EQ(tool->lstSelectedToolData[3].brushTexture, nullptr) << "slot 3 is never written";
  // Child 2 was not chosen and stays at the rest height, which makes it the measure for the raised
  // child 1.
  for (int list = 0; list < 3; ++list) EXPECT_FLOAT_EQ(IconY(list, 1), IconY(list, 2) + ColoringTool::kRaise);
  EXPECT_EQ(ui->nActiveToolBarIndex, 0);
  // InitTool picks a pattern last, yet the canvas ends with slot 0's source, because the colour
  // list is shown after that.
  EXPECT_EQ(canvas->srcTexture, tool->srcTexture);

  // Glitter 3, the colour list, and back: glitter 3 again.
  ui->lstToolBarBtn[1]->onClick.Invoke();
  Icon(1, 3)->onClick.Invoke();
  ui->lstToolBarBtn[0]->onClick.Invoke();
  EXPECT_EQ(canvas->srcTexture, tool->srcTexture);
  ui->lstToolBarBtn[1]->onClick.Invoke();
  ASSERT_NE(canvas->srcTexture, nullptr);
  EXPECT_EQ(canvas->srcTexture->name(), "glitter_03");
  EXPECT_FLOAT_EQ(IconY(1, 3), IconY(1, 2) + ColoringTool::kRaise);
  EXPECT_FLOAT_EQ(IconY(1, 1), IconY(1, 2)) << "the earlier choice came down";

  // The eraser in the colour list, glitters and back: the colour slot, eraser still up.
  ui->lstToolBarBtn[0]->onClick.Invoke();
  Icon(0, 0)->onClick.Invoke();
  EXPECT_EQ(canvas->currentType, ColoringTypes::ERASE);
  EXPECT_EQ(canvas->srcColor, engine::Color(1, 1, 1, 1));
  ui->lstToolBarBtn[1]->onClick.Invoke();
  ui->lstToolBarBtn[0]->onClick.Invoke();
  // The eraser went to the canvas without taking slot 0, so coming back to the list brings the
  // stored crayon. Its icon is not lowered by the switch.
  EXPECT_EQ(canvas->currentType, ColoringTypes::COLOR);
  EXPECT_GT(IconY(0, 0), IconY(0, 2));

  // A colour crayon takes its colour from its sprite's name.
  Icon(0, 2)->onClick.Invoke();
  EXPECT_EQ(canvas->srcTexture, nullptr);
  EXPECT_EQ(Rgba8::From(canvas->srcColor), (Rgba8{0xff, 0x4d, 0x4d, 255}));
}

TEST_F(ColoringTest, TheGalleryPictureIsWhatTheMainCameraSeesAtTheScreensSize) {
  Open();
  engine::Camera* main = engine::Camera::main();
  ASSERT_NE(main->targetTexture, nullptr) << "the main camera draws into a render target";
  EXPECT_EQ(main->targetTexture->width(), 1600);
  EXPECT_EQ(main->targetTexture->height(), 900);
  UseFlatColour(engine::Color(1, 0, 0, 1));
  Press(600, 320);
  StepFrames(1);
  harness.Release();
  StepFrames(2);

  canvas->SaveRenderTextureInGallery();
  StepFrames(3);
  ASSERT_EQ(fakes.gallery->saved().size(), 1u);
  const std::vector<uint8_t>& bytes = fakes.gallery->saved().back().bytes;
  // Byte 25 comes after 8 bytes of signature, 8 of chunk length and type, 4 of width, 4 of height
  // and 1 of bit depth, so this length makes it readable.
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes[25], 2) << "PNG colour type 2: RGB, no alpha";
  engine::Image photo;
  ASSERT_TRUE(engine::DecodePngMemory(bytes, photo));
  EXPECT_EQ(photo.width, 1600);
  EXPECT_EQ(photo.height, 900);

  engine::Image screen;
  // Captured after the stroke has ended, when the overlay is shown again; the two pictures then
  // differ where the buttons are.
  ASSERT_TRUE(render->Capture(screen));
  const Rgba8 background = Rgba8::From(main->backgroundColor);
  const engine::Vector2 painted = ScreenOf(600, 320);
  const engine::Vector2 white = ScreenOf(200, 100);
  const int px = static_cast<int>(painted.x), py = static_cast<int>(painted.y);
  EXPECT_EQ(photo.Pixel(px, py), (Rgba8{255, 0, 0, 255})) << "the stroke on the board";
  EXPECT_EQ(screen.Pixel(px, py), (Rgba8{255, 0, 0, 255})) << "the screen shows the same board";
  EXPECT_EQ(photo.Pixel(static_cast<int>(white.x), static_cast<int>(white.y)), kWhite) << "the unpainted canvas";
  // Where the overlay's buttons and toolbar are on the screen, the photo shows the background.
  for (const char* name : {"Tray", "SaveBtn", "btn_home"}) {
    const engine::Rect box = WindowBoxOf(name);
    const int x = static_cast<int>(box.x + box.width / 2), y = static_cast<int>(box.y + box.height / 2);
    EXPECT_EQ(photo.Pixel(x, y), background) << name << " is not in the photo";
    EXPECT_NE(screen.Pixel(x, y), background) << name << " is on the screen";
  }
}

TEST_F(ColoringTest, AStillBoardIsNotRedrawnAndAStrokeIs) {
  Open();
  // Frames drawn while the scene settles would spoil the count, so it is taken after 120 frames.
  StepFrames(120);
  const long drawn = render->framesDrawn();
  StepFrames(60);
  EXPECT_EQ(render->framesDrawn(), drawn) << "nothing moves: the frames through the render target are skipped";
  UseFlatColour(engine::Color(0, 1, 0, 1));
  Press(400, 300);
  // The test harness does not wake the drawing on input as the app's loop does: a still
  // screen is looked at every few frames.
  StepFrames(engine::RedrawPacer::kStillCheckEvery);
  EXPECT_GT(render->framesDrawn(), drawn) << "a stamp changes only the target's picture, and is drawn";
  harness.Release();
  StepFrames(2);
  engine::Image screen;
  ASSERT_TRUE(render->Capture(screen));
  const engine::Vector2 p = ScreenOf(400, 300);
  EXPECT_EQ(screen.Pixel(static_cast<int>(p.x), static_cast<int>(p.y)), (Rgba8{0, 255, 0, 255}));
}

TEST_F(ColoringTest, LosingTheFocusMidStrokeBringsTheToolbarBack) {
  Open();
  Press(300, 300);
  StepFrames(1);
  ASSERT_FALSE(overlay->activeSelf()) << "a stroke hides the overlay";
  // What the window layer does when another window takes the focus.
  engine::Input::QueueCancelAll();
  engine::Application::SetFocused(false);
  // The cancel is queued first and the notice follows before the next frame is run, so the
  // components hear of the lost focus ahead of that frame.
  engine::World::Current()->ForEachActive([](engine::Component& c) { c.OnApplicationFocus(false); });
  StepFrames(2);
  EXPECT_TRUE(overlay->activeSelf()) << "the cancelled stroke gets no end event, the toolbar comes back all the same";
  // A point left in the queue would become the start of the next stroke's first segment.
  EXPECT_TRUE(canvas->lstTouchPoint.empty());
  // SetFocused is static, so its state is put back for whatever runs next.
  engine::Application::SetFocused(true);
}

TEST_F(ColoringTest, AMainCameraWithoutARenderTargetGivesTheAccessDeniedToast) {
  Open();
  // Permission plays no part here; the same toast also stands for a photo that has no picture to
  // read from.
  engine::Camera::main()->targetTexture.reset();
  canvas->SaveRenderTextureInGallery();
  StepFrames(3);
  ASSERT_FALSE(fakes.dialogs->toasts().empty());
  EXPECT_EQ(fakes.dialogs->toasts().back().text, engine::Localization::Get("photo_access_denied_msg"));
  EXPECT_TRUE(fakes.gallery->saved().empty());
  EXPECT_FALSE(canvas->isSaveEnd);
}

TEST_F(ColoringTest, LeavingReleasesTheRenderTargetAndGivesTheCameraBack) {
  Open();
  engine::Camera* main = engine::Camera::main();
  // The test's own reference keeps the target alive after the camera lets go, so that IsCreated
  // can still be asked.
  const std::shared_ptr<engine::RenderTexture> target = main->targetTexture;
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(target->IsCreated());
  const float size = main->orthographicSize;
  engine::Destroy(activity);
  engine::Destroy(overlay);
  StepFrames(2);
  EXPECT_EQ(main->targetTexture, nullptr);
  EXPECT_FALSE(target->IsCreated());
  EXPECT_FLOAT_EQ(main->orthographicSize, 5) << "the camera's own size again (it was " << size << ")";
}

// Without drawing, so the screen size can change under the app as a window resize does.
class ColoringResizeTest : public ColoringTest {
 protected:
  void SetUp() override { SetUpEngine("coloring", 1560, 720, false); }
};

TEST_F(ColoringResizeTest, TheRenderTargetFollowsTheWindowSize) {
  Open();
  engine::Camera* main = engine::Camera::main();
  ASSERT_NE(main->targetTexture, nullptr);
  EXPECT_EQ(main->targetTexture->width(), 1560);
  engine::Screen::SetSize(1280, 800);
  StepFrames(1);
  // Asked again through the camera, since a new size may come with a new target object.
  ASSERT_NE(main->targetTexture, nullptr);
  EXPECT_EQ(main->targetTexture->width(), 1280);
  EXPECT_EQ(main->targetTexture->height(), 800);
  EXPECT_EQ(main->pixelRect().width, 1280) << "touches and the camera agree on the pixels";
}

// At every screen shape the whole board lies clear of the overlay's buttons, and a touch just
// inside each of its edges paints instead of pressing a button.
struct ScreenShape {
  int width, height;
  bool laidOut;  // the board keeps its laid-out size
};

class ColoringFitTest : public ColoringTest, public ::testing::WithParamInterface<ScreenShape> {
 protected:
  void SetUp() override { SetUpEngine("coloring", GetParam().width, GetParam().height, false); }
};

TEST_P(ColoringFitTest, TheBoardLiesClearOfTheButtonsAndPaintsToItsEdges) {
  Open();
  StepFrames(2);
  const engine::Rect board = BoardWindowBox();
  EXPECT_GE(board.x, 0);
  EXPECT_LE(board.xMax(), static_cast<float>(GetParam().width));
  for (const char* name : {"btn_home", "btn_prev", "btn_next", "SaveBtn", "ClearBtn", "Tray"}) {
    const engine::Rect b = WindowBoxOf(name);
    // Strict comparisons: boxes that merely share an edge do not overlap.
    const bool overlaps = board.x < b.xMax() && b.x < board.xMax() && board.y < b.yMax() && b.y < board.yMax();
    EXPECT_FALSE(overlaps) << name << " covers part of the board";
  }
  auto* fit = activity->GetComponent<ColoringBoardFit>();
  ASSERT_NE(fit, nullptr);
  if (GetParam().laidOut)
    EXPECT_FLOAT_EQ(fit->placement().scale, 1);
  else
    EXPECT_LT(fit->placement().scale, 1);

  UseFlatColour(engine::Color(0, 0, 1, 1));
  const float w = static_cast<float>(canvas->refTextureSize[0]), h = static_cast<float>(canvas->refTextureSize[1]);
  struct Spot {
    const char* where;
    float x, y;
  };
  // The spots lie 6 pixels inside, so the 72-pixel brush is clipped but its centre pixel is on the
  // board.
  for (const Spot& spot : {Spot{"left edge", 6, h / 2}, Spot{"right edge", w - 6, h / 2}, Spot{"top right", w - 6, h - 6},
                           Spot{"top left", 6, h - 6}, Spot{"bottom", w / 2, 6}}) {
    Press(spot.x, spot.y);
    StepFrames(1);
    // The release brings the overlay back, so the next press meets the buttons again.
    harness.Release();
    StepFrames(1);
    EXPECT_EQ(Canvas(static_cast<int>(spot.x), static_cast<int>(spot.y)), (Rgba8{0, 0, 255, 255})) << spot.where;
  }
}

// The first two shapes are about 2.17 and 2.22 wide for a height of 1. The others, from 1.78 down
// to 1.33, are narrow enough that the board shrinks.
INSTANTIATE_TEST_SUITE_P(Shapes, ColoringFitTest,
                         ::testing::Values(ScreenShape{1560, 720, true}, ScreenShape{2400, 1080, true},
                                           ScreenShape{1600, 900, false}, ScreenShape{1280, 800, false},
                                           ScreenShape{2048, 1536, false}),
                         [](const ::testing::TestParamInfo<ScreenShape>& info) {
                           // Gives names such as 1560x720; gtest allows letters, digits and
                           // underscores here.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(ColoringBoardPlacement, ShrinksOnlyAsMuchAsTheCoversNeedAndMovesAsLittle) {
  const engine::Vector2 screen{1000, 600};
  const engine::Rect board{200, 150, 600, 300};  // centred at (500, 300)
  // Here y grows upward. A cover up to 200 leaves 200 to 600, so the 300-high board moves to
  // centre 350. With a second cover from 450 the gap is 250, which gives scale 250 / 300 and
  // centre 325. A side cover up to 300 leaves 200 on that side of the centre at 500, so the width
  // is 400 of 600. A cover up to 150 does not reach the board's left edge at 200.
  struct Case {
    const char* name;
    std::vector<engine::Rect> covers;
    float scale, centreY;
    bool fits;
  } cases[] = {
      {"NothingInTheWay", {}, 1, 300, true},
      {"ACoverBesideTheColumnIsIgnored", {{0, 0, 150, 600}}, 1, 300, true},
      {"ACoverBelowPushesItUp", {{0, 0, 1000, 200}}, 1, 350, true},
      {"AnExactGapKeepsItsSize", {{0, 0, 1000, 200}, {0, 500, 1000, 100}}, 1, 350, true},
      {"ANarrowerGapShrinksIt", {{0, 0, 1000, 200}, {0, 450, 1000, 150}}, 250.0f / 300, 325, true},
      {"ASideCoverAcrossTheMiddleNarrowsIt", {{0, 0, 300, 600}}, 400.0f / 600, 300, true},
      {"NoRoomAtAll", {{0, 0, 1000, 600}}, 0.2f, 300, false},
  };
  for (const Case& c : cases) {
    const BoardPlacement placed = FitBoardBetween(board, c.covers, screen);
    EXPECT_NEAR(placed.scale, c.scale, 1e-3f) << c.name;
    // Without room the scale stops at 0.2, and this test leaves the centre open.
    if (c.fits) {
      EXPECT_NEAR(placed.centreY, c.centreY, 0.5f) << c.name;
    }
    EXPECT_EQ(placed.fits, c.fits) << c.name;
  }
}

TEST(ColoringNames, TheGalleryFileNameAndTheFrameSuffix) {
  std::tm t{};
  // tm counts years from 1900 and months from 0, so this is 9 March 2024, 14:05:07, and the name
  // carries 240309140507.
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 9;
  t.tm_hour = 14;
  t.tm_min = 5;
  t.tm_sec = 7;
  EXPECT_EQ(ColoringMakeRenderTexture::GalleryFileName(t), "capcther240309140507.png");
  struct Case {
    int w, h;
    const char* suffix;
  } cases[] = {{1600, 900, "16_9"}, {1920, 1080, "16_9"}, {1760, 1000, "4_3"},
               {2400, 1080, "16_9"}, {2048, 1536, "4_3"}, {1280, 800, "4_3"}};
  // The change lies between 1760 / 1000 = 1.76 and 1600 / 900 = 1.78; wider screens such as 2400 x
  // 1080 also get 16_9.
  for (const Case& c : cases)
    EXPECT_EQ(ColoringMakeRenderTexture::FrameSuffix(c.w, c.h), c.suffix) << c.w << "x" << c.h;
}

TEST(ColoringNames, CrayonColoursComeFromTheirSpriteNames) {
  EXPECT_EQ(Rgba8::From(UIColoring::CrayonColor("icon_crayon_ff8800")), (Rgba8{0xff, 0x88, 0x00, 255}));
  // A name without a readable hex colour gives alpha 0, which a flat stamp treats as nothing to
  // paint.
  EXPECT_EQ(Rgba8::From(UIColoring::CrayonColor("icon_crayon_zz")), (Rgba8{255, 255, 255, 0}));
}

TEST(ColoringNames, TheToolbarAndListsFollowTheAspect) {
  struct Case {
    int w, h;
    float toolbarShift, contentLoss;
  } cases[] = {{2048, 1536, 108.27f, 23.33f}, {2400, 1080, 8.71f, 645.56f}, {2560, 1080, 0, 700}, {3000, 1000, 0, 700}, {1000, 1000, 112, 0}};
  for (const Case& c : cases) {
    // The aspect is held between 1.3 and 2.3. For 2048 x 1536 it is 1.333, so the shift is 0.967 *
    // 112 = 108.27 and the loss 0.033 * 700 = 23.33. The shapes 2560 x 1080 and 3000 x 1000 both
    // end at 2.3, and 1000 x 1000 at 1.3.
    const float aspect = UIColoring::ClampedAspect(c.w, c.h);
    EXPECT_NEAR((2.3f - aspect) * UIColoring::kToolBarShift, c.toolbarShift, 0.01f) << c.w << "x" << c.h;
    EXPECT_NEAR((aspect - 1.3f) * UIColoring::kContentNarrowing, c.contentLoss, 0.01f) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace Quorbel::Dev::testing
