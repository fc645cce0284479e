// A render device that writes a frame down instead of drawing it, so the render system can tell
// whether anything on the screen changed before it spends a frame's drawing on it. Every call a
// frame makes (targets, viewports, clips, clears, triangles, which texture content and blend) goes
// into one byte stream; two frames that would draw the same picture write the same bytes.
// Textures and render targets are made by the real device at once, so sprites upload while the
// frame is written and the replay draws exactly what was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/render_device.h"

namespace engine {

class FrameRecorder final : public RenderDevice {
 public:
  explicit FrameRecorder(RenderDevice& device) : device_(device) {}

  /// Starts writing a new frame (the previous one is kept for Unchanged()).
  void Begin();
  /// Whether the frame written since Begin() draws the same as the last one marked presented.
  bool Unchanged() const;
  /// Draws the written frame on the real device (from its BeginFrame on; the caller presents) and
  /// remembers it as the picture on the screen. Textures freed since they were written are skipped.
  void Replay();
  /// Forgets the picture on the screen, so the next frame counts as changed.
  void Invalidate() { presentedValid_ = false; }
  /// Bytes the last written frame took (benchmarks, tests).
  size_t size() const { return current_.size(); }

  int Width() const override { return device_.Width(); }
  int Height() const override { return device_.Height(); }
  bool Headless() const override { return device_.Headless(); }
  std::string RendererName() const override { return device_.RendererName(); }
  std::shared_ptr<Texture> CreateTexture(const Image& image) override { return device_.CreateTexture(image); }
  std::shared_ptr<Texture> CreateRenderTarget(int w, int h) override { return device_.CreateRenderTarget(w, h); }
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
  /// A written frame is not drawn yet: there is nothing to read (false, logged once).
  bool ReadPixels(Image& out) override;
  /// A render target keeps what earlier, drawn frames put there; read from the real device.
  bool ReadPixels(Texture& target, Image& out) override { return device_.ReadPixels(target, out); }
  void EndFrame() override {}
  void ToggleFullscreen() override { device_.ToggleFullscreen(); }
  bool IsFullscreen() const override { return device_.IsFullscreen(); }
  void SetTitle(const std::string& title) override { device_.SetTitle(title); }
  void PollEvents(std::vector<DeviceEvent>& out) override { device_.PollEvents(out); }

 private:
  enum class Op : std::uint8_t;
  void Put(const void* data, size_t bytes);
  template <typename T>
  void Put(const T& value) {
    Put(&value, sizeof(T));
  }
  void PutTexture(const Texture* texture);

  RenderDevice& device_;
  std::vector<std::byte> current_;
  std::vector<std::byte> presented_;
  bool presentedValid_ = false;
  Texture* target_ = nullptr;
  bool readReported_ = false;
  std::vector<Vertex> vertices_;  // replay scratch
  std::vector<int> indices_;      // replay scratch
};

}  // namespace engine
