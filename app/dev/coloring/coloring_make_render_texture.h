// The colouring canvas: the paintable picture of the current board. It turns
// a finger's path into brush stamps (one segment of 20 stamps per frame),
// switches tools, clears with a one-second fade, keeps each board's painting
// as a PNG file in the local data folder, and saves what the main camera sees
// (read back from its render target) to the gallery after the storage
// permission check.
//
// It sits on the activity template's "ColoringCanvas" object (with the 2D
// collider touches hit) and uses its children "ColoringOutline" (the line
// drawing), "ColoringBoard" (shows the canvas) and "ColoringBG", and the
// scene's "ColoringTool" and "ColoringFrameFront".
//
// Board geometry: the canvas is centred on its object at 100 canvas pixels per
// world unit (the template lifts the object a little above the world origin so
// the board clears the toolbar); canvas pixel (0, 0) is the bottom-left one.
#pragma once

#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/dev/coloring/coloring_stamp.h"
#include "app/dev/coloring/coloring_types.h"
#include "app/dev/qb_base_interactive.h"
#include "app/util/sound_list.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/scene/sprite.h"
#include "engine/render/scene/sprite_renderer.h"

namespace Quorbel::Dev {

class ColoringTool;
class UIColoring;

/// What the board's renderer shows: the canvas, through the frame's shape,
/// faded toward white as the clear runs.
struct ColoringBoardMaterial {
  std::shared_ptr<engine::Sprite> mainTexture;  ///< the canvas
  std::shared_ptr<engine::Sprite> alphaTex;     ///< "_AlphaTex": the picture frame
  float transValue = 0;                         ///< "_TransValue": 0 shown, 1 faded out
};

class ColoringMakeRenderTexture : public QBBaseInteractive {
 public:
  /// Stamps per segment between two queued points (t = 0, 0.05, ..., 0.95).
  static constexpr int kStampsPerSegment = 20;
  /// Canvas pixels per world unit.
  static constexpr float kPixelsPerUnit = 100.0f;

  const char* TypeName() const override { return "ColoringMakeRenderTexture"; }
  static void RegisterComponent();

  void Awake() override;
  void Start() override;
  /// Writes the painting (leaving the scene disables the canvas too).
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  /// Losing the focus cancels a stroke without an end: the stroke stops and the overlay it hid
  /// comes back.
  void OnApplicationFocus(bool hasFocus) override;

  /// The first load of a visit: sounds, the board, the screen resources.
  engine::Routine InitRenderTarget();
  /// Loads board nSceneIndex and starts filling its canvas.
  void LoadRenderTarget();
  /// Writes the canvas to the current board's painting file, atomically.
  void SaveRenderTexture();
  /// Makes the tool current (the palette's onChangeTool).
  void OnChangeTool(const ColoringToolData& data);
  /// Starts the clear unless one runs.
  void ClearRenderTextrue();
  /// Starts the gallery save unless one runs.
  void SaveRenderTextureInGallery();
  /// Plays sound-list entry `index` unless muted.
  void PlayColoringSound(int index);
  /// One stamp at a canvas point, on the CPU copy only.
  void DrawRenderTarget(engine::Vector2 point);

  void TouchBeginEvent() override;
  void TouchMovedEvent() override;
  void TouchEndedEvent() override;

  /// The gallery file name for a local time: "capcther" + yyMMddHHmmss + ".png".
  static std::string GalleryFileName(const std::tm& local);
  /// "16_9" from aspect 16/9 - 0.01 up, else "4_3" (single precision).
  static std::string FrameSuffix(int screenWidth, int screenHeight);
  /// The canvas point of a world point for a canvas of `size`.
  static engine::Vector2 CanvasPointOf(engine::Vector2 world, engine::Vector2 size);

  engine::Ref<UIColoring> _uiColoring;
  engine::Ref<ColoringTool> coloringTool;
  engine::Ref<engine::SpriteRenderer> outlineRendere;
  engine::Ref<engine::SpriteRenderer> renderTarget;
  engine::Ref<engine::GameObject> coloringBG;
  int refTextureSize[2] = {0, 0};
  /// The canvas: its image is the CPU copy, its version the upload.
  std::shared_ptr<engine::Sprite> renderTargetTexture;
  ColoringBoardMaterial boardMaterial;

  std::shared_ptr<engine::Sprite> maskTexture;
  BrushMask maskPixels;
  std::shared_ptr<engine::Sprite> srcTexture;
  engine::Image srcPixels;  ///< srcTexture's pixels, read once per tool choice
  engine::Color srcColor{0, 0, 0, 0};
  ColoringTypes currentType = ColoringTypes::COLOR;

  bool isClearEnd = false;
  bool isSaveEnd = false;
  std::string savePath;
  int nPlaySoundIndex = 0;
  std::shared_ptr<Util::SoundList> _soundList;
  engine::RoutineHandle corSoundPlayDelay;
  bool isMute = false;
  std::deque<engine::Vector2> lstTouchPoint;
  engine::RoutineHandle corInitRenderTargetTexture;
  engine::RoutineHandle corSaveInGallery;

  // Counters the tests and the log read.
  int nStamps = 0;    ///< stamps drawn (not skipped by a clear)
  int nUploads = 0;   ///< canvas uploads asked for
  int nFileWrites = 0;  ///< painting files written

 private:
  /// The overlay, found when first started or, if it came up later, on first use.
  void FindOverlay();
  bool GetHitPoint(engine::Vector2& out) const;
  void UploadCanvas();
  void ApplyMaterial();
  void PlaySoundDelay(int index);
  void LoadUIResources();
  void SetOverlayActive(bool active);
  engine::Routine CorPendingDrawRenderTarget();
  engine::Routine CorInitRenderTargetTexture();
  engine::Routine CorClearRenderTextrue();
  engine::Routine CorSaveRenderTextureInGallery();
  engine::Routine CorSaveImageFile(std::vector<uint8_t> png);
  engine::Routine CorSoundPlayDelay(int index);

  std::shared_ptr<engine::Sprite> frameTexture_;
  bool painted_ = false;  ///< a canvas exists whose painting may be written
};

}  // namespace Quorbel::Dev
