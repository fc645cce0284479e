// The SDL2 render device: an SDL window with an SDL renderer (software in headless runs).
// Internal to engine_render; the rest of the engine sees engine/render/render_device.h.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/render_device.h"
#include "engine/render/sdl/sdl_event_translator.h"
#include "engine/render/sdl/x11_event_watch.h"

namespace engine::sdl {

class SdlTexture;

/// What a device shares with its textures, so a texture that outlives its device knows the
/// renderer is gone instead of freeing into a destroyed renderer.
struct RendererLink {
  SDL_Renderer* renderer = nullptr;
  std::unordered_set<SdlTexture*> textures;
};

/// A texture of an SdlRenderDevice.
class SdlTexture final : public Texture {
 public:
  SdlTexture(std::shared_ptr<RendererLink> link, SDL_Texture* handle, int w, int h, bool renderTarget);
  ~SdlTexture() override;

  bool Update(const Image& image) override;
  void SetBlendMode(BlendMode mode) override;

  /// The SDL texture; null once the device is gone.
  SDL_Texture* Handle() const { return handle_; }
  /// Whether this texture belongs to the renderer of `link`.
  bool BelongsTo(const RendererLink* link) const { return link_.get() == link; }
  /// Frees the SDL texture while the renderer still exists (the device is closing).
  void Detach();
  /// Whether every pixel of the last uploaded picture is fully opaque (never for render targets).
  bool Opaque() const { return opaque_; }

 private:
  std::shared_ptr<RendererLink> link_;
  SDL_Texture* handle_;
  bool opaque_ = false;
};

/// Creates an SDL texture for a picture (RGBA, alpha blending, linear sampling); null on failure.
SDL_Texture* CreateSdlTexture(SDL_Renderer* renderer, int w, int h, SDL_TextureAccess access);

/// RenderDevice on an SDL window and renderer.
class SdlRenderDevice final : public RenderDevice {
 public:
  /// Opens SDL video, the window and the renderer; nullptr with a reason on failure.
  static std::unique_ptr<SdlRenderDevice> Open(const DeviceOptions& options, std::string* error);
  ~SdlRenderDevice() override;

  int Width() const override { return geometry_.drawableWidth; }
  int Height() const override { return geometry_.drawableHeight; }
  bool Headless() const override { return headless_; }
  std::string RendererName() const override;

  std::shared_ptr<Texture> CreateTexture(const Image& image) override;
  std::shared_ptr<Texture> CreateRenderTarget(int w, int h) override;
  bool SetRenderTarget(Texture* target) override;
  Texture* RenderTarget() const override { return target_; }

  void BeginFrame(Color clear) override;
  void Clear(Color color) override;
  void SetViewport(Rect px) override;
  void ResetViewport() override;
  void SetClipRect(Rect px) override;
  void ResetClipRect() override;

  void DrawGeometry(const Texture* texture, const Vertex* vertices, int count, const int* indices,
                    int indexCount) override;
  void FillRect(Rect px, Color color, BlendMode blend) override;

  bool ReadPixels(Image& out) override;
  bool ReadPixels(Texture& target, Image& out) override;
  void EndFrame() override;

  void ToggleFullscreen() override;
  bool IsFullscreen() const override;
  void SetTitle(const std::string& title) override;

  void PollEvents(std::vector<DeviceEvent>& out) override;
  bool TakePictureLost() override;
  bool CanWaitForEvents() const override { return x11_.open(); }
  void WaitForEvents(double seconds) override;

 private:
  SdlRenderDevice() = default;
  void RefreshGeometry();
  bool ReadCurrentTarget(Image& out);
  void ApplyViewportAndClip();
  SdlTexture* OwnTexture(const Texture* texture) const;
  void SetDrawBlend(BlendMode mode);
  void ReportOnce(bool& reported, const std::string& what);
  // Fills split_ with the triangles cut small enough for SDL's software rasteriser; false when
  // the call needs no split (or is malformed) and goes to SDL as it is.
  bool SplitForSoftwareRaster(const Texture* texture, const Vertex* vertices, int count, const int* indices,
                              int indexCount);
  // Draws an upright quad that SDL's software renderer would copy as a rectangle from a copy of
  // the picture already scaled, tinted or converted to the window's format for it (see
  // scaled_); false when it did not draw it.
  bool DrawPrescaled(const SdlTexture& texture, const SDL_Vertex* corners);
  void DropStalePrescaled();
  // Carries out the clear that BeginFrame left waiting (software only), if any.
  void FlushClear();

  // A picture's pixels (by content id) from one source rectangle, scaled to one size.
  struct PrescaledKey {
    std::uint64_t content = 0;
    SDL_Rect source{};
    int width = 0, height = 0;
    std::uint32_t tint = 0xffffffff;  // the colour baked into the copy (RGBA); white for none
    std::uint32_t format = 0;         // the copy's pixel format
    bool operator==(const PrescaledKey& o) const {
      return content == o.content && source.x == o.source.x && source.y == o.source.y && source.w == o.source.w &&
             source.h == o.source.h && width == o.width && height == o.height && tint == o.tint &&
             format == o.format;
    }
  };
  struct PrescaledKeyHash {
    size_t operator()(const PrescaledKey& k) const;
  };
  struct Prescaled {
    SDL_Texture* handle = nullptr;  // null while the size has been asked for in one frame only
    std::uint64_t lastFrame = 0;
  };

  SDL_Window* window_ = nullptr;
  std::shared_ptr<RendererLink> link_;
  bool headless_ = false;
  bool videoInitialised_ = false;
  WindowGeometry geometry_;
  SdlEventTranslator translator_;
  X11EventWatch x11_;
  int framesSincePump_ = 0;

  SdlTexture* target_ = nullptr;
  bool hasViewport_ = false;
  SDL_Rect viewport_{};
  bool hasClip_ = false;
  SDL_Rect clip_{};

  bool software_ = false;  // SDL's software renderer: large triangles are split before drawing
  std::vector<Vertex> split_;
  std::vector<int> splitIndices_;
  std::vector<SDL_Vertex> scratch_;
  std::vector<Vertex> clipped_;  // geometry cut to the drawing area
  std::vector<int> clippedIndices_;
  bool geometryErrorReported_ = false;
  bool targetLeftReported_ = false;
  bool pictureLost_ = true;  // nothing is on the window yet
  bool splitTooDeepReported_ = false;
  // Software only. SDL scales a sprite drawn at another size than its picture into a fresh
  // surface on every draw, allocated, cleared and resampled, before blending it, and it blends a
  // tinted or translucent sprite in a generic per-pixel loop several times slower than its plain
  // blend; a sprite that keeps its size and colour is scaled and tinted once here and then
  // blended plainly.
  std::unordered_map<PrescaledKey, Prescaled, PrescaledKeyHash> scaled_;
  std::int64_t scaledPixels_ = 0;
  std::uint64_t frame_ = 1;
  bool clearPending_ = false;  // the window's clear of BeginFrame, not yet done
  Color pendingClear_;
};

}  // namespace engine::sdl
