// Draws every frame: each enabled camera in increasing depth (its background,
// the world renderers on its layers in sorting order, then the passes drawn
// by that camera such as UI canvases) into its target texture or the screen,
// then the overlay passes (screen-space canvases, dialogs and toasts above
// everything), then presents. Headless runs
// draw the same pictures offscreen, so screenshots show what a window would.
//
// A frame is first written down (FrameRecorder), which costs little next to
// drawing it; when it would draw exactly what the window already shows (no
// transform, sprite, text, particle, camera or texture changed) nothing is
// drawn or presented. Drawing into a target texture is part of the frame
// written down, so a frame that changes what a target shows is drawn, and a
// skipped frame leaves the target as the screen shows it. The game logic
// runs its frames all the same.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/frame_recorder.h"
#include "engine/render/scene/redraw_pacer.h"
#include "engine/render/scene/render_context.h"
#include "engine/render/render_device.h"
#include "engine/render/text_rasterizer.h"

namespace engine {

class Camera;

class RenderSystem : public System {
 public:
  using CameraPass = std::function<void(RenderContext&, Camera&)>;
  using OverlayPass = std::function<void(RenderContext&)>;

  /// Adds drawing to the engine. A null device draws nothing (tests of logic only).
  static RenderSystem* Install(Engine& engine, std::unique_ptr<RenderDevice> device);
  static RenderSystem* Current();
  ~RenderSystem() override;

  void Render() override;
  void Shutdown() override;

  /// Draws the current scene now and writes it as a PNG (for screenshots in
  /// the middle of a frame, as scripted sessions take them).
  bool CaptureTo(const std::string& path);
  bool Capture(Image& out);
  /// Draws every camera that has a target texture into it now, leaving the screen alone, so a
  /// target read back in the middle of a frame shows what its camera sees (RenderTexture).
  void DrawTargetsNow();

  int AddCameraPass(CameraPass pass, int order = 0);
  int AddOverlayPass(OverlayPass pass, int order = 0);
  void RemovePass(int id);

  /// Draw only every n-th frame (headless runs, where nobody watches between
  /// screenshots; a capture always draws). 1 = every frame.
  void SetDrawInterval(int n) { drawInterval_ = n < 1 ? 1 : n; }

  RenderDevice* device() const { return device_.get(); }
  RenderContext& context() { return context_; }
  TextRasterizer& text() { return text_; }
  /// Whether a frame that draws what the window already shows is skipped (default on). Off
  /// draws every frame, e.g. for benchmarks of drawing.
  void SetSkipUnchanged(bool skip) { skipUnchanged_ = skip; }
  /// Draws the next frame even if nothing changed.
  void Invalidate() {
    if (recorder_) recorder_->Invalidate();
    pacer_.Wake();
  }
  /// Input arrived: the screen is checked in this frame and every frame for a while.
  void NoteInput() { pacer_.Wake(); }
  /// Number of frames presented (tests).
  long framesDrawn() const { return framesDrawn_; }
  /// Number of frames not drawn because they would have shown the same picture.
  long framesSkipped() const { return framesSkipped_; }

 private:
  explicit RenderSystem(std::unique_ptr<RenderDevice> device);
  void DrawScene(RenderDevice& target, bool targetsOnly = false);

  std::unique_ptr<RenderDevice> device_;
  TextRasterizer text_;
  RenderContext context_;
  std::unique_ptr<FrameRecorder> recorder_;  // with a device only
  bool skipUnchanged_ = true;
  RedrawPacer pacer_;
  long framesSkipped_ = 0;
  struct Pass {
    int id;
    int order;
    CameraPass camera;
    OverlayPass overlay;
  };
  std::vector<Pass> passes_;
  int nextPass_ = 1;
  long framesDrawn_ = 0;
  int drawInterval_ = 1;
  long frameCounter_ = 0;
};

/// Registers the render components with the component registry and the
/// sprite loader (".png", ".jpg") with Resources.
void RegisterRenderComponents();

}  // namespace engine
