/*
 * Turns touches into paint on a CPU image and moves that image between screen, painting file and
 * gallery. Touch events only queue canvas points in lstTouchPoint; a routine started in Awake
 * takes them off one segment per frame, stamps the brush into renderTargetTexture and marks it for
 * upload. Loading a board sets savePath, lowers painted_ and starts a second routine that fills
 * the canvas from the file or with white, then raises painted_, without which nothing is saved.
 * isClearEnd and isSaveEnd are true while a clear or a gallery save is running, and they block a
 * second one.
 */
#include "app/dev/coloring/coloring_make_render_texture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/dev/coloring/coloring_tool.h"
#include "app/dev/coloring/ui_coloring.h"
#include "app/dev/qb_base_framework.h"
#include "app/dev/scene_find.h"
#include "app/util/qb_language_manager.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_native_manager.h"
#include "app/util/qb_native_popup_controller.h"
#include "app/util/qb_permission_operator.h"
#include "app/util/qb_resource_loader.h"
#include "app/util/qb_sound_manager.h"
#include "engine/core/file_io.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/data/component_registry.h"
#include "engine/data/localization.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/physics/physics_2d.h"
#include "engine/platform/gallery.h"
#include "engine/platform/platform.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_texture.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;

namespace {

std::string ImagesPath() { return QBListDataManager::GetResourceContentsPath("images"); }

// Pads to two digits as the image names need: 3 gives "03", 12 gives "12".
std::string TwoDigits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

}  // namespace

void ColoringMakeRenderTexture::RegisterComponent() {
  engine::ComponentRegistry::Add<ColoringMakeRenderTexture>("ColoringMakeRenderTexture");
}

void ColoringMakeRenderTexture::Awake() {
  QBBaseInteractive::Awake();
  if (engine::GameObject* tool = FindInScene("ColoringTool")) {
    coloringTool = engine::Ref<ColoringTool>(tool->GetComponent<ColoringTool>());
    if (coloringTool) coloringTool->onChangeTool = [this](const ColoringToolData& data) { OnChangeTool(data); };
  }
  if (!coloringTool) engine::Log::Warning("[Coloring] no ColoringTool in the scene: the tools do nothing");
  coloringBG = engine::Ref<engine::GameObject>(FindUnder(transform(), "ColoringBG"));
  StartRoutine(CorPendingDrawRenderTarget(), "CorPendingDrawRenderTarget");
}

void ColoringMakeRenderTexture::Start() { FindOverlay(); }

void ColoringMakeRenderTexture::FindOverlay() {
  if (_uiColoring) return;
  if (engine::GameObject* ui = FindInScene("coloring_ui")) _uiColoring = engine::Ref<UIColoring>(ui->GetComponent<UIColoring>());
}

void ColoringMakeRenderTexture::OnDisable() {
  SaveRenderTexture();
  QBBaseInteractive::OnDisable();
}

void ColoringMakeRenderTexture::OnApplicationPause(bool paused) {
  if (paused) SaveRenderTexture();
}

void ColoringMakeRenderTexture::OnApplicationQuit() { SaveRenderTexture(); }

// A stroke that has touched the board keeps at least one point queued, since the draw routine
// never removes the last one, so an empty queue means there is nothing to cancel.
void ColoringMakeRenderTexture::OnApplicationFocus(bool hasFocus) {
  // The input layer cancels the touches of a window that loses the focus, and a cancelled touch
  // gets no end event: without this the toolbar would stay hidden until the next stroke ends.
  if (hasFocus || lstTouchPoint.empty()) return;
  lstTouchPoint.clear();
  if (!isClearEnd) SetOverlayActive(true);  // a running clear shows it when it ends
}

engine::Routine ColoringMakeRenderTexture::InitRenderTarget() {
  // Muted because LoadRenderTarget chooses a tool through OnChangeTool, which would play the
  // choice sound before the user has touched anything.
  isMute = true;
  _soundList = Util::QBResourceLoader::Load<Util::SoundList>(QBListDataManager::GetResourceContentsPath("prefabs") +
                                                             QBListDataManager::contentsName + "_soundlist");
  LoadRenderTarget();
  LoadUIResources();
  // LoadRenderTarget has just set this handle; waiting on it means the caller resumes with a
  // filled canvas.
  co_await engine::WaitRoutine(corInitRenderTargetTexture);
  isMute = false;
  co_await engine::NextFrame();
}

void ColoringMakeRenderTexture::LoadRenderTarget() {
  const std::string folder = QBListDataManager::GetLocalSavePath();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) engine::Log::Warning("[Coloring] cannot make the painting folder " + folder + ": " + ec.message());
  // File names use the index from 0 and image names the board number from 1: index 2 saves to
  // "data_2" and loads "coloring_03_sketch".
  savePath = folder + "data_" + std::to_string(QBBaseFramework::nSceneIndex);

  const std::string nn = TwoDigits(QBBaseFramework::nSceneIndex + 1);
  auto sketch = engine::Resources::Load<engine::Sprite>(ImagesPath() + "board/coloring_" + nn + "_sketch");
  if (engine::GameObject* outline = FindUnder(transform(), "ColoringOutline")) {
    outlineRendere = engine::Ref<engine::SpriteRenderer>(outline->GetComponent<engine::SpriteRenderer>());
    if (outlineRendere) outlineRendere->sprite = sketch;
  }
  if (engine::GameObject* board = FindUnder(transform(), "ColoringBoard"))
    renderTarget = engine::Ref<engine::SpriteRenderer>(board->GetComponent<engine::SpriteRenderer>());
  if (!sketch) engine::Log::Error("[Coloring] board " + nn + " has no line drawing");
  // The line drawing sets the canvas size, both for a new white canvas and for mapping touches to
  // canvas points.
  refTextureSize[0] = sketch ? sketch->width() : 0;
  refTextureSize[1] = sketch ? sketch->height() : 0;
  renderTargetTexture = std::make_shared<engine::Sprite>();
  renderTargetTexture->SetName("coloring_canvas");
  // savePath already names the new board while its canvas is still empty. A save at this moment,
  // from a pause for example, would replace the stored painting, so saving stays off until the
  // fill is done.
  painted_ = false;

  auto brush = Util::QBResourceLoader::Load<engine::Sprite>(ImagesPath() + "brush/colorbrush");
  auto reference = Util::QBResourceLoader::Load<engine::Sprite>(ImagesPath() + "board/coloring_" + nn + "_coloring");
  if (coloringTool) coloringTool->SetSrcTextrue(reference);
  // Every board starts with the plain brush and its own reference picture, so the source picture
  // of the previous board is not used on this one.
  OnChangeTool({brush, reference, engine::Color(1, 1, 1, 0), ColoringTypes::COLOR});

  // A quick second board change can find the last fill waiting for its next frame. Left running,
  // it would go on with the old board's size and write into the new canvas.
  if (corInitRenderTargetTexture.IsRunning()) StopRoutine(corInitRenderTargetTexture);
  corInitRenderTargetTexture = StartRoutine(CorInitRenderTargetTexture(), "CorInitRenderTargetTexture");
}

// Fills the canvas from the board's file if that decodes, else with white. A missing file is the
// normal first visit and logs nothing; a file that exists but fails is moved aside.
engine::Routine ColoringMakeRenderTexture::CorInitRenderTargetTexture() {
  const int w = refTextureSize[0], h = refTextureSize[1];
  bool filled = false;
  if (std::filesystem::exists(savePath)) {
    engine::FileRead read = engine::FileIO::Read(savePath, engine::kMaxImageFileBytes);
    engine::Image decoded;
    // Holds the read error, if there is one; after a good read the decoder puts its own reason
    // here.
    std::string why = read.ok() ? "" : (read.error.empty() ? "unreadable" : read.error);
    if (read.ok() && engine::DecodePngMemory(reinterpret_cast<const uint8_t*>(read.bytes.data()), read.bytes.size(),
                                             decoded, &why)) {
      renderTargetTexture->SetImage(std::move(decoded));
      ++nUploads;
      filled = true;
      engine::Log::Info("[Coloring] painting read: " + savePath);
    } else {
      // A broken painting must not be overwritten by the next save: it moves
      // aside (for whoever wants to look at it) and the board starts white.
      std::string movedTo;
      engine::FileIO::KeepAside(savePath, &movedTo);
      engine::Log::Warning("[Coloring] painting " + savePath + " does not decode (" + why +
                           "); a white canvas, the file kept as " + movedTo);
    }
    co_await engine::NextFrame();
  }
  if (!filled) {
    renderTargetTexture->SetImage(engine::Image(w, h, engine::Rgba8{255, 255, 255, 255}));
    ++nUploads;
  }
  // Raised only after the canvas has its pixels, which lets SaveRenderTexture write from here on.
  painted_ = true;
  boardMaterial.mainTexture = renderTargetTexture;
  ApplyMaterial();
}

// Copies boardMaterial to the renderer, so it must be called after each change to the canvas or
// the fade. The alpha is the fade reversed: a transValue of 0.3 draws the canvas at 0.7.
void ColoringMakeRenderTexture::ApplyMaterial() {
  if (!renderTarget) return;
  renderTarget->sprite = boardMaterial.mainTexture;
  // The fade shows the white "ColoringBG" below through the canvas.
  renderTarget->color = engine::Color(1, 1, 1, 1.0f - boardMaterial.transValue);
}

void ColoringMakeRenderTexture::LoadUIResources() {
  const std::string suffix = FrameSuffix(engine::Screen::width(), engine::Screen::height());
  frameTexture_ = Util::QBResourceLoader::Load<engine::Sprite>(ImagesPath() + "frame_" + suffix);
  if (engine::GameObject* front = FindInScene("ColoringFrameFront"))
    if (auto* sr = front->GetComponent<engine::SpriteRenderer>()) sr->sprite = frameTexture_;
  boardMaterial.alphaTex = frameTexture_;
  ApplyMaterial();
  // Comes after LoadRenderTarget in InitRenderTarget, so the tool already has the board's
  // reference picture.
  if (coloringTool) coloringTool->InitTool();
}

// Wide screens take the wide frame: 1920 x 1080 is about 1.778 and gives "16_9", while 1280 x 800
// is 1.6 and gives "4_3".
std::string ColoringMakeRenderTexture::FrameSuffix(int screenWidth, int screenHeight) {
  const float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
  return aspect >= 1.7677778f ? "16_9" : "4_3";
}

// The world point must be relative to the canvas centre. For a 1000 x 600 canvas, (1, -0.5)
// becomes (100 + 500, -50 + 300) = (600, 250).
engine::Vector2 ColoringMakeRenderTexture::CanvasPointOf(engine::Vector2 world, engine::Vector2 size) {
  return {world.x * kPixelsPerUnit + size.x * 0.5f, world.y * kPixelsPerUnit + size.y * 0.5f};
}

// Gives the canvas point under the pointer, or returns false and leaves out unchanged when there
// is no camera or no collider there.
bool ColoringMakeRenderTexture::GetHitPoint(engine::Vector2& out) const {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return false;
  // The pointer follows the primary touch where there are touches, else the mouse.
  const std::vector<engine::Touch>& touches = engine::Input::touches();
  const engine::Vector3 screen = touches.empty() ? engine::Input::mousePosition()
                                                 : engine::Vector3{touches.front().position.x, touches.front().position.y, 0};
  const engine::Vector3 world = camera->ScreenToWorldPoint(screen);
  // With no direction and no length the ray is a point test: it asks which collider lies under the
  // pointer.
  const engine::RaycastHit2D hit = engine::Physics2D::Raycast({world.x, world.y}, engine::Vector2::zero(), 0);
  if (!hit.collider) return false;
  // The board may sit above the toolbar: points count from the canvas object's centre.
  const engine::Vector3 centre = transform()->position();
  out = CanvasPointOf({world.x - centre.x, world.y - centre.y},
                      {static_cast<float>(refTextureSize[0]), static_cast<float>(refTextureSize[1])});
  return true;
}

// Searches again while the overlay is unknown, because it may be created after this object starts.
// Once found, the kept reference is what brings a hidden overlay back.
void ColoringMakeRenderTexture::SetOverlayActive(bool active) {
  FindOverlay();
  if (_uiColoring) _uiColoring->gameObject()->SetActive(active);
}

// Stamps change only the CPU pixels; this marks them as changed for drawing. Calling it once per
// batch lets 20 stamps share one upload.
void ColoringMakeRenderTexture::UploadCanvas() {
  if (!renderTargetTexture) return;
  renderTargetTexture->MarkChanged();
  ++nUploads;
}

void ColoringMakeRenderTexture::TouchBeginEvent() {
  // Old points must go first, or a line would be drawn from the last stroke to this one.
  lstTouchPoint.clear();
  engine::Vector2 point;
  if (!GetHitPoint(point)) return;
  SetOverlayActive(false);
  lstTouchPoint.push_back(point);
  // Stamped at once, because the draw routine needs two points and a tap without a move would
  // leave no mark.
  DrawRenderTarget(point);
  UploadCanvas();
}

void ColoringMakeRenderTexture::TouchMovedEvent() {
  engine::Vector2 point;
  if (!GetHitPoint(point)) return;
  // A finger held still (and a held mouse button) reports a move every frame:
  // the same point again would stamp 20 times on one spot.
  if (!lstTouchPoint.empty() && lstTouchPoint.back() == point) return;
  lstTouchPoint.push_back(point);
}

// Ends the stroke: points still queued are dropped, so nothing more is drawn after the finger
// lifts.
void ColoringMakeRenderTexture::TouchEndedEvent() {
  QBBaseInteractive::TouchEndedEvent();
  SetOverlayActive(true);
  lstTouchPoint.clear();
}

// Draws at most one segment per frame for as long as the routine runs. With points A, B, C queued,
// one frame draws A to B and leaves B, C; the next draws B to C and leaves C as the start of
// whatever follows. From (0, 0) to (100, 0) the stamps fall at x = 0, 5, up to 95.
engine::Routine ColoringMakeRenderTexture::CorPendingDrawRenderTarget() {
  for (;;) {
    if (lstTouchPoint.size() > 1) {
      const engine::Vector2 a = lstTouchPoint.front();
      lstTouchPoint.pop_front();
      const engine::Vector2 b = lstTouchPoint.front();
      // Accumulated in single precision, t ends at 0.95: b is the next segment's first stamp.
      for (float t = 0; t <= 1.0f; t += 0.05f) DrawRenderTarget({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
      UploadCanvas();
    }
    co_await engine::NextFrame();
  }
}

void ColoringMakeRenderTexture::DrawRenderTarget(engine::Vector2 point) {
  // During a clear stamps are dropped without sound or count, so the fade is not painted over.
  if (isClearEnd || !renderTargetTexture) return;
  PlaySoundDelay(nPlaySoundIndex);
  // srcPixels is always an object, empty when the tool has no picture, so srcTexture decides; null
  // leaves StampBrush with the colour alone.
  const engine::Image* source = srcTexture ? &srcPixels : nullptr;
  StampBrush(renderTargetTexture->PixelsInPlace(), maskPixels, source, engine::Rgba8::From(srcColor), point);
  ++nStamps;
}

void ColoringMakeRenderTexture::OnChangeTool(const ColoringToolData& data) {
  PlayColoringSound(6);
  maskTexture = data.brushTexture;
  maskPixels = maskTexture ? BrushMask::FromImage(maskTexture->image()) : BrushMask{};
  srcTexture = data.srcTexture;
  // Read once per choice, like the brush: a sprite may let go of its pixels
  // once drawn, and reading them back per stamp would decode its file again.
  srcPixels = srcTexture ? srcTexture->image() : engine::Image{};
  srcColor = data.srcColor;
  currentType = data.coloringType;
  // The type's number is the index of its stroke sound in the sound list, so reordering
  // ColoringTypes changes which sound plays.
  nPlaySoundIndex = static_cast<int>(data.coloringType);
}

void ColoringMakeRenderTexture::PlayColoringSound(int index) {
  if (isMute || !_soundList) return;
  _soundList->PlaySound(index);
}

// Called for each stamp, yet starts a sound only when the last has finished, so a segment's 20
// stamps do not pile up 20 clips.
void ColoringMakeRenderTexture::PlaySoundDelay(int index) {
  if (isMute || index < 0 || corSoundPlayDelay.IsRunning()) return;
  corSoundPlayDelay = StartRoutine(CorSoundPlayDelay(index), "CorSoundPlayDelay");
}

engine::Routine ColoringMakeRenderTexture::CorSoundPlayDelay(int index) {
  std::shared_ptr<engine::AudioClip> clip = _soundList ? _soundList->GetAudioClip(index) : nullptr;
  Util::QBSoundManager* sounds = Util::QBSoundManager::Instance();
  // The clip plays as a routine of the sound manager; waiting for it here keeps corSoundPlayDelay
  // running until the clip is over.
  if (clip && sounds) co_await engine::WaitRoutine(sounds->StartRoutine(sounds->PlaySoundASync(clip), "PlaySoundASync"));
  corSoundPlayDelay.reset();
}

void ColoringMakeRenderTexture::ClearRenderTextrue() {
  if (isClearEnd) return;
  StartRoutine(CorClearRenderTextrue(), "CorClearRenderTextrue");
}

// Fades in ten steps of 0.1 seconds, then whitens the pixels. Until the fill the CPU copy still
// holds the old painting, so a save during the fade writes that.
engine::Routine ColoringMakeRenderTexture::CorClearRenderTextrue() {
  isClearEnd = true;
  SetOverlayActive(false);
  PlayColoringSound(5);
  for (int i = 1; i <= 10; ++i) {
    boardMaterial.transValue = static_cast<float>(i) / 10.0f;
    ApplyMaterial();
    co_await engine::Seconds(0.1f);
  }
  // Whitened only while the canvas is fully transparent, so the change is not seen; the fade is
  // then set back to 0 to show the white canvas. The painting file changes only at the next save.
  if (renderTargetTexture) renderTargetTexture->PixelsInPlace().Fill(engine::Rgba8{255, 255, 255, 255});
  boardMaterial.transValue = 0;
  ApplyMaterial();
  UploadCanvas();
  SetOverlayActive(true);
  isClearEnd = false;
  engine::Log::Info("[Coloring] cleared");
  co_await engine::NextFrame();
}

// Writes the CPU copy, whether or not it changed since the last save. It returns early while a
// board is loading, and a failed encode never reaches the file.
void ColoringMakeRenderTexture::SaveRenderTexture() {
  if (!painted_ || !renderTargetTexture || savePath.empty()) return;
  std::vector<uint8_t> png;
  std::string why;
  if (!engine::EncodePngMemory(renderTargetTexture->image(), png, &why) || png.empty()) {
    engine::Log::Warning("[Coloring] painting not encoded (" + why + "); the old file stays");
    return;
  }
  const engine::FileResult written = engine::FileIO::WriteAtomic(savePath, png);
  if (!written.ok) {
    engine::Log::Error("[Coloring] painting not written to " + savePath + ": " + written.error);
    return;
  }
  ++nFileWrites;
  engine::Log::Info("[Coloring] painting written: " + savePath);
}

void ColoringMakeRenderTexture::SaveRenderTextureInGallery() {
  // isSaveEnd goes up only once the permission is settled; the routine handle covers the wait
  // before that, so a second press cannot start another save.
  if (isSaveEnd || corSaveInGallery.IsRunning()) return;
  corSaveInGallery = StartRoutine(CorSaveRenderTextureInGallery(), "CorSaveRenderTextureInGallery");
}

engine::Routine ColoringMakeRenderTexture::CorSaveRenderTextureInGallery() {
  QBPermissionOperator* permissions = QBPermissionOperator::Instance();
  // A missing permission operator counts as denied, so in the ShouldAsk branch below the pointer
  // is never null.
  PermissionState state = permissions ? permissions->CheckPermission(PermissionType::Storage) : PermissionState::Denied;
  if (state == PermissionState::ShouldAsk && QBPermissionOperator::qbPermission) {
    co_await engine::WaitRoutine(QBPermissionOperator::qbPermission->StartRoutine(
        QBPermissionOperator::qbPermission->corRequestPermission(PermissionType::Storage)));
    state = permissions->CheckPermission(PermissionType::Storage);
  }
  // The photo is what the main camera sees: board, outline and frame, without the overlay.
  engine::Camera* camera = engine::Camera::main();
  const std::shared_ptr<engine::RenderTexture> target = camera ? camera->targetTexture : nullptr;
  // Both refusals show the same message and differ only in the log. This exit comes before
  // isSaveEnd is raised, so the flag is not left set.
  if (state == PermissionState::Denied || !target) {
    Util::QBNativePopupController::ShowToast(engine::Localization::Get("photo_access_denied_msg"), false);
    engine::Log::Info(state == PermissionState::Denied ? "[Coloring] gallery save refused: no storage permission"
                                                       : "[Coloring] gallery save refused: the main camera has no render target");
    co_return;
  }
  // From here each outcome runs down to the reset at the end; an early return in between would
  // block all later gallery saves.
  isSaveEnd = true;
  engine::RgbImage picture;
  std::vector<uint8_t> png;
  std::string why;
  const engine::Rect whole{0, 0, static_cast<float>(target->width()), static_cast<float>(target->height())};
  if (!target->ReadPixels(whole, picture)) {
    engine::Log::Error("[Coloring] gallery picture not read from the render target");
    Util::QBNativePopupController::ShowToast(engine::Localization::Get("photo_saved_failed_msg"), false);
  } else if (!engine::EncodePngMemory(picture, png, &why)) {
    engine::Log::Error("[Coloring] gallery picture not encoded: " + why);
    Util::QBNativePopupController::ShowToast(engine::Localization::Get("photo_saved_failed_msg"), false);
  } else {
    co_await engine::WaitRoutine(StartRoutine(CorSaveImageFile(std::move(png)), "CorSaveImageFile"));
  }
  isSaveEnd = false;
}

// The stamp is twelve digits, two for each part from year to second, so names sort by time within
// a century and fit the buffer easily.
std::string ColoringMakeRenderTexture::GalleryFileName(const std::tm& local) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%y%m%d%H%M%S", &local);
  return std::string("capcther") + stamp + ".png";
}

// The picture is taken by value so that the routine's own frame holds the bytes, whatever happens
// to the caller's copy.
engine::Routine ColoringMakeRenderTexture::CorSaveImageFile(std::vector<uint8_t> png) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills our own struct, where plain localtime would return a shared one that another call can
  // overwrite.
  localtime_r(&now, &local);
  const std::string fileName = GalleryFileName(local);
  const std::string album = engine::Localization::Get("app_name", Util::QBNativeManager::GetLanguageCodeFromNative());
  engine::Log::Info("[Coloring] gallery save: " + album + "/" + fileName);
  // The callback captures nothing, so it does not depend on this component or routine still
  // existing when the result arrives. The routine does not wait for it.
  engine::Platform::Gallery().SaveEncoded(std::move(png), album, fileName, [](bool ok, const std::string& path) {
    engine::Log::Info(ok ? "[Coloring] picture saved: " + path : "[Coloring] picture not saved");
    Util::QBNativePopupController::ShowToast(
        engine::Localization::Get(ok ? "photo_saved_success_msg" : "photo_saved_failed_msg"), false);
  });
  // With no co_await in the body, this statement is what makes the function a coroutine.
  co_return;
}

}  // namespace Quorbel::Dev
